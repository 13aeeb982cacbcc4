/*
 * Tests the pad model's apply from start to end against the virtual pad that PadRig builds. The
 * current effect goes out as one general-data block, and its bytes follow per-effect rules for the
 * hardware effect, the brightness code, the option and the colour count. The apply runs only when
 * nPadFw is 40 and the profile id is non-zero. A failed transfer ends it as failed unless
 * nGoWithNoDev is set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "models/pad_apply_fixture.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::LogCapture;
using test::General;

using test::PadRig;

TEST(PadApply, SendsTheCurrentEffectAsGeneralData) {
  PadRig r;
  test::ExpectEffectSentAsGeneralData(r);
}

// In each case, g[2] is the hardware effect, g[3] packs the brightness code above the speed of 2,
// g[4] is the option, and the colours fill RGB triples from byte 5. For example, brightness 0x20
// with direction 6 gives code 1 and option 0x80, while 0x70 with direction 5 gives code 3 and
// option 0.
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
    // An effect index at or past kPadEffects has no record, so record 0 is set up instead,
    // matching the case that expects effect 99 to act as effect 0.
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
    // Bytes past the last colour triple stay zero: with two colours they start at 5 + 3 * 2 = 11.
    for (int i = 5 + 3 * c.colours; i < kPadGeneralSize; ++i) EXPECT_EQ(g[i], 0) << i;
    if (c.colours) {
      EXPECT_EQ(g[5], 0xFF);
    }
    // With no progress window only the 20 ms wait happens; the windowed apply in the fixture adds
    // a 500 ms wait.
    EXPECT_EQ(r.pacer.waits(), std::vector<int>{20});
  }
}

TEST(PadApply, OnlyForItsFamilyAndAProfile) {
  PadRig r;
  // A pad firmware family other than 40 makes the apply return 0.
  r.gVar.nPadFw = 41;
  EXPECT_EQ(r.model->Apply(*r.pro, nullptr, kFullApplyKeyboard), 0);
  r.gVar.nPadFw = 40;
  // Profile id 0 also returns 0, and neither refused call may reach the pad.
  r.pro->id = 0;
  EXPECT_EQ(r.model->Apply(*r.pro, nullptr, kFullApplyKeyboard), 0);
  EXPECT_TRUE(r.device->Transfers().empty());
  r.pro->id = 3;
  LogCapture log;
  EXPECT_EQ(r.model->Apply(*r.pro, nullptr, ApplyFlags{}), 1);  // flags are not consulted
  EXPECT_TRUE(log.Contains("hWnd=0"));
  EXPECT_EQ(r.device->State().general_writes, 1);
}

TEST(PadApply, DeviceFailingAtEachTransfer) {
  const char* lines[] = {"Get general data error, err=0x", "Set general data error, err=0x"};
  // n picks the transfer that fails from then on: 1 is the read of the general data, 2 is its
  // write.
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
        // After a failed read, the write is tried only with nGoWithNoDev, so its error line shows
        // up only then.
        EXPECT_EQ(log.Contains("Set general data error"), go_on == 1);
      }
    }
  }
}

}  // namespace
}  // namespace nimbrel
