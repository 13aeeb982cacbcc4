#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "devices/hid/test_pacer.h"
#include "devices/models/dev_pad.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_pad.h"
#include "models/keyboard_apply_fixture.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::LogCapture;
using General = std::array<std::uint8_t, kPadGeneralSize>;

struct PadRig {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  test::RecordingPrompts prompts;
  VirtualHidAccess access;
  std::shared_ptr<VirtualPad> device = VirtualPad::Create();
  TestPacer pacer;
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();
  std::unique_ptr<CDevPad> model;
  CDrvPad* drv = nullptr;
  test::RecordingSink sink;

  PadRig() {
    gVar.nPadFw = 40;
    access.Add(device);
    model = std::make_unique<CDevPad>(ModelServices{gVar, desc, prompts, KeyContext{}});
    auto d = std::make_unique<CDrvPad>(access, pacer, UsbId{device->vendor_id(), device->product_id()});
    EXPECT_EQ(d->FindDev(), 1);
    drv = d.get();
    model->SetDriver(std::move(d));
    model->ResetProfile(*pro);
    pro->id = 3;
    device->ClearTransfers();
    pacer.ClearWaits();
  }
  int Apply(bool window = true) {
    return model->Apply_PAD_STD(*pro, drv, &pacer, window ? &sink : nullptr, msg::kApplyProgress);
  }
  PadSection& Pad() { return pro->Pad(); }
};

TEST(PadApply, SendsTheCurrentEffectAsGeneralData) {
  PadRig r;
  r.Pad().nPadLedEffect() = 2;  // hardware effect 3
  PadEffectRecord& e = r.Pad().effect[2];
  e.nSpeed = 0x13;  // only the low nibble is sent
  e.nBrightness = 0x50;
  e.nDirection = 6;
  e.dwColorMask = 0b1000101;
  const auto before = std::make_unique<ProfileRecord>(*r.pro);
  ASSERT_EQ(r.Apply(), 1);
  // Colours 0, 2 and 6 as R, G, B.
  const General want = {0x01, 0x02, 3, 0x23, 0x80, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(r.device->State().general, want);
  EXPECT_EQ(r.pacer.waits(), (std::vector<int>{20, 500}));
  EXPECT_EQ(r.sink.values, (std::vector<std::uintptr_t>{20, 80, 100}));
  EXPECT_EQ(std::memcmp(before.get(), r.pro.get(), sizeof(ProfileRecord)), 0);
}

TEST(PadApply, EffectBrightnessOptionAndColourRules) {
  struct Case {
    int effect, brightness, direction;
    std::uint32_t mask;
    int hw, code, option, colours;
  };
  const Case cases[] = {
      {10, 0x100, 6, 0xFFFF, 0, 4, 0, 7},  // effect 10 is hardware effect 0
      {0, 0x20, 6, 0xFFFF, 1, 1, 0x80, 7},
      {0, 0x70, 5, 0xFFFF, 1, 3, 0, 7},
      {3, 0, 6, 0b11, 4, 4, 2, 2},         // brightness 0 gives 4; effect 4 counts its colours
      {3, 0x100, 5, 0, 4, 4, 0, 0},        // no colours
      {99, 0x100, 5, 0xFFFF, 1, 4, 0, 7},  // an effect beyond the records counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    PadRig r;
    r.Pad().nPadLedEffect() = c.effect;
    PadEffectRecord& e = r.Pad().effect[c.effect < kPadEffects ? c.effect : 0];
    e.nSpeed = 2;
    e.nBrightness = c.brightness;
    e.nDirection = c.direction;
    e.dwColorMask = c.mask;
    ASSERT_EQ(r.Apply(false), 1);
    const General g = r.device->State().general;
    EXPECT_EQ(g[2], c.hw);
    EXPECT_EQ(g[3], (c.code << 4) | 2);
    EXPECT_EQ(g[4], c.option);
    for (int i = 5 + 3 * c.colours; i < kPadGeneralSize; ++i) EXPECT_EQ(g[i], 0) << i;
    if (c.colours) {
      EXPECT_EQ(g[5], 0xFF);
    }
    EXPECT_EQ(r.pacer.waits(), std::vector<int>{20});
  }
}

TEST(PadApply, OnlyForItsFamilyAndAProfile) {
  PadRig r;
  r.gVar.nPadFw = 41;
  EXPECT_EQ(r.model->Apply(*r.pro, nullptr, msg::kApplyProgress, 0x8007), 0);
  r.gVar.nPadFw = 40;
  r.pro->id = 0;
  EXPECT_EQ(r.model->Apply(*r.pro, nullptr, msg::kApplyProgress, 0x8007), 0);
  EXPECT_TRUE(r.device->Transfers().empty());
  r.pro->id = 3;
  LogCapture log;
  EXPECT_EQ(r.model->Apply(*r.pro, nullptr, msg::kApplyProgress, 0), 1);  // flags are not consulted
  EXPECT_TRUE(log.Contains("hWnd=0"));
  EXPECT_EQ(r.device->State().general_writes, 1);
}

TEST(PadApply, DeviceFailingAtEachTransfer) {
  const char* lines[] = {"Get general data error, err=0x", "Set general data error, err=0x"};
  for (int n = 1; n <= 2; ++n) {
    for (int go_on : {0, 1}) {
      SCOPED_TRACE(testing::Message() << n << " " << go_on);
      PadRig r;
      r.gVar.nGoWithNoDev = go_on;
      r.device->FailTransfer(n, FaultRepeat::kFromThenOn);
      LogCapture log;
      EXPECT_EQ(r.Apply(), go_on);
      EXPECT_TRUE(log.Contains(lines[n - 1]));
      if (n == 1) {
        EXPECT_EQ(log.Contains("Set general data error"), go_on == 1);
      }
    }
  }
}

}  // namespace
}  // namespace nimbrel
