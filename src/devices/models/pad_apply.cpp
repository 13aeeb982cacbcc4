// The pad apply: the current effect as the pad's general data.
#include "base/log.h"
#include "descriptions/firmware_variants.h"
#include "devices/models/pad_apply_steps.h"

namespace nimbrel {

namespace {

// Byte positions in the pad's general data: effect, speed and brightness, option, then 3-byte
// colour triples up to the end.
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
  // A stored effect outside 0..kPadEffects-1 falls back to effect 0, so the index into effect[]
  // stays in range.
  const int e = stored >= 0 && stored < kPadEffects ? stored : 0;
  const PadEffectRecord& r = s.effect[e];
  pad::General g = read;
  // Hardware effects are 1-based except the no-light effect, which is sent as 0: stored 0 goes out
  // as 1, stored 10 as 0.
  const int hw = e == kNoLightEffect ? 0 : e + 1;
  g[kEffectByte] = static_cast<std::uint8_t>(hw);
  // Speed is the low nibble and the brightness code the high nibble: speed 3 with brightness 0x50
  // gives 0x23.
  g[kSpeedByte] = static_cast<std::uint8_t>((r.nSpeed.get() & 0xF) | (BrightnessCode(r.nBrightness.get()) << 4));
  int taken = 0;
  // The colour bytes are cleared first, so colours from the read data do not survive beyond the
  // ones packed here.
  for (int i = kColourStart; i < pad::kGeneralLength; ++i) g[i] = 0;
  // Only colours whose mask bit is set are packed, back to back in R, G, B order: mask 0b101 puts
  // clr[0] at byte 5 and clr[2] at byte 8.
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
  // Hardware effects 1 and 3 carry clockwise as bit 7; effect 4 carries the number of colours
  // packed instead.
  if ((hw == 1 || hw == 3) && r.nDirection.get() == kClockwise) option = 0x80;
  if (hw == 4) option = static_cast<std::uint8_t>(taken);
  g[kOptionByte] = option;
  return g;
}

int CDevPad::Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags /*nFlag*/) {
  // Returns 0 without touching the pad when the firmware variant has no lighting apply.
  if (!PadFwVariant(svc_.gVar).lighting_apply) return 0;
  return Apply_PAD_STD(profile, dynamic_cast<CDrvPad*>(m_pDrv.get()), m_pDrv ? &m_pDrv->pacer() : nullptr,
                       progress_sink);
}

namespace {

// Read the pad's general data (zeros when that fails and the apply goes on),
// fill in the profile's effect, send it back.
const ApplyStep<PadApply> kPadSteps[] = {
    {"read general data", nullptr, 0,
     [](PadApply& a, int) {
       // When the read fails, a.read keeps its zeros and the step returns false.
       const auto got = a.drv.PadGetData();
       if (got) a.read = *got;
       return got.has_value();
     },
     "Get general data error, err=0x%x", -1},
    {"fill general data", nullptr, 0,
     [](PadApply& a, int) {
       HexDump(a.read.data(), a.read.size(), 0, "General(Load):");
       a.general = a.dev.FillGeneral(a.profile, a.read);
       g_pfnLog("General(Save):-------------");
       HexDump(a.general.data(), a.general.size(), 0, nullptr);
       return true;
     },
     nullptr, -1},
    {"send general data", nullptr, 20, [](PadApply& a, int) { return a.drv.PadSendData(a.general) != 0; },
     "Set general data error, err=0x%x", 80},
};

}  // namespace

std::span<const ApplyStep<PadApply>> PadSteps() { return kPadSteps; }

int CDevPad::Apply_PAD_STD(const ProfileRecord& profile, CDrvPad* drv, Pacer* pacer, EventSink* progress_sink) {
  g_pfnLog("Apply_PAD_STD");
  // A missing pad driver or a profile with id 0 fails before any progress is reported.
  if (!drv || profile.id.get() == 0) return 0;
  if (!progress_sink) g_pfnLog("hWnd=0");
  const ApplyRunner run(progress_sink, pacer, svc_.gVar.nGoWithNoDev != 0, drv);
  run.Progress(20);
  PadApply a{*this, profile, *drv};
  if (run.Run(PadSteps(), a) == StepsEnd::kFailed) return 0;
  run.Finish(500);
  return 1;
}

}  // namespace nimbrel
