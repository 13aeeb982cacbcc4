// The pad apply: the current effect as the pad's general data.
#include "base/log.h"
#include "devices/models/dev_pad.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

constexpr int kEffectByte = 2;
constexpr int kSpeedByte = 3;
constexpr int kOptionByte = 4;
constexpr int kColourStart = 5;
constexpr int kNoLightEffect = 10;     // sent as hardware effect 0
constexpr int kClockwise = 6;

// Brightness 0x20, 0x50, 0x70 give codes 1..3; anything else full (4).
std::uint8_t BrightnessCode(std::int32_t brightness) {
  switch (brightness) {
    case 0x20: return 1;
    case 0x50: return 2;
    case 0x70: return 3;
    default: return 4;
  }
}

}  // namespace

pad::General CDevPad::FillGeneral(const ProfileRecord& profile, const pad::General& read) const {
  const PadSection& s = profile.Pad();
  const std::int32_t stored = s.nPadLedEffect();
  const int e = stored >= 0 && stored < kPadEffects ? stored : 0;
  const PadEffectRecord& r = s.effect[e];
  pad::General g = read;
  const int hw = e == kNoLightEffect ? 0 : e + 1;
  g[kEffectByte] = static_cast<std::uint8_t>(hw);
  g[kSpeedByte] = static_cast<std::uint8_t>((r.nSpeed.get() & 0xF) | (BrightnessCode(r.nBrightness.get()) << 4));
  int taken = 0;
  for (int i = kColourStart; i < pad::kGeneralLength; ++i) g[i] = 0;
  for (int i = 0; i < kPadEffectColours; ++i) {
    if (!(r.dwColorMask.get() & (1u << i))) continue;
    const std::uint32_t c = r.clr[i].get();  // 0x00BBGGRR
    std::uint8_t* at = g.data() + kColourStart + 3 * taken;
    at[0] = static_cast<std::uint8_t>(c);
    at[1] = static_cast<std::uint8_t>(c >> 8);
    at[2] = static_cast<std::uint8_t>(c >> 16);
    ++taken;
  }
  std::uint8_t option = 0;
  if ((hw == 1 || hw == 3) && r.nDirection.get() == kClockwise) option = 0x80;
  if (hw == 4) option = static_cast<std::uint8_t>(taken);
  g[kOptionByte] = option;
  return g;
}

int CDevPad::Apply(const ProfileRecord& profile, MessageSink* hWnd, std::uint32_t msg, int /*nFlag*/) {
  if (!PadFwVariant(svc_.gVar).lighting_apply) return 0;
  return Apply_PAD_STD(profile, dynamic_cast<CDrvPad*>(m_pDrv.get()), m_pDrv ? &m_pDrv->pacer() : nullptr, hWnd,
                       msg);
}

int CDevPad::Apply_PAD_STD(const ProfileRecord& profile, CDrvPad* drv, Pacer* pacer, MessageSink* hWnd,
                           std::uint32_t msg) {
  g_pfnLog("Apply_PAD_STD");
  if (!drv || profile.id.get() == 0) return 0;
  if (!hWnd) g_pfnLog("hWnd=0");
  auto progress = [&](int percent) {
    if (hWnd) hWnd->Post(msg, static_cast<std::uintptr_t>(percent), 0);
  };
  auto wait = [&](int ms) {
    if (pacer) pacer->Wait(ms);
  };
  const bool go_on = svc_.gVar.nGoWithNoDev != 0;
  progress(20);

  pad::General read{};
  if (auto got = drv->PadGetData()) {
    read = *got;
  } else {
    g_pfnLog("Get general data error, err=0x%x", drv->LastError());
    if (!go_on) return 0;
  }
  HexDump(read.data(), read.size(), 0, "General(Load):");

  const pad::General general = FillGeneral(profile, read);
  g_pfnLog("General(Save):-------------");
  HexDump(general.data(), general.size(), 0, nullptr);
  wait(20);
  if (!drv->PadSendData(general)) {
    g_pfnLog("Set general data error, err=0x%x", drv->LastError());
    if (!go_on) return 0;
  }
  progress(80);
  if (hWnd) {
    progress(100);
    wait(500);
  }
  return 1;
}

}  // namespace nimbrel
