/*
 * Checks how the firmware numbers for the mouse, keyboard and pad are turned into the feature
 * flags the description readers act on. For the mouse, the table shows the low byte picking the
 * command speed, macro buffers, general page and gun support, and the byte above it picking the
 * lighting line. Keyboard and pad numbers are tested only around the one value that turns their
 * feature on.
 */
#include "descriptions/firmware_variants.h"

#include <gtest/gtest.h>

namespace nimbrel {
namespace {

using LL = LightingLayout;

TEST(FirmwareVariants, MouseNumbersDecodeIntoWhatTheyChange) {
  struct Case {
    int msfw;
    bool slow, ten_each_buffers, shared_budget, v3, gun, key_sets, dpi_sw;
    int line;
    LL lighting;
    LedVariant leds;
  };
  // The lines and lighting variants the bundled and test data ship, and the
  // edges between them: a V3 firmware on a one-light line keeps the standard
  // page, line 4 and up run as one light, a gun line without line 2 cannot
  // switch key sets, a number below 0 is a plain standard mouse.
  const Case cases[] = {
      {1, true, false, true, false, false, false, false, 0, LL::kStandard, LedVariant::D},
      {2, false, true, false, false, false, false, false, 0, LL::kStandard, LedVariant::A},
      {3, false, false, true, true, false, false, false, 0, LL::kStandard, LedVariant::B},
      {17, true, false, true, false, true, false, false, 0, LL::kStandard, LedVariant::D},
      {18, false, true, false, false, true, true, false, 0, LL::kStandard, LedVariant::A},
      {274, false, true, false, false, true, true, true, 1, LL::kSingleLight, LedVariant::D},
      {530, false, true, false, false, true, true, true, 2, LL::kSingleLight, LedVariant::D},
      {513, true, false, true, false, false, false, true, 2, LL::kSingleLight, LedVariant::D},
      {769, true, false, true, false, false, false, true, 3, LL::kTwoLight, LedVariant::C},
      {771, false, false, true, true, false, false, true, 3, LL::kStandard, LedVariant::B},
      {0x103, false, false, true, true, false, false, true, 1, LL::kStandard, LedVariant::B},
      {0x312, false, true, false, false, true, false, true, 3, LL::kTwoLight, LedVariant::C},
      {0x401, true, false, true, false, false, false, true, 4, LL::kSingleLight, LedVariant::D},
      {16, false, false, false, false, true, false, false, 0, LL::kStandard, LedVariant::D},
      {255, false, false, false, false, true, false, false, 0, LL::kStandard, LedVariant::D},
      {256, false, false, false, false, false, false, true, 1, LL::kSingleLight, LedVariant::D},
      {-1, false, false, false, false, true, false, false, 0, LL::kStandard, LedVariant::D},
  };
  // SCOPED_TRACE tags each failure with the firmware number, so a failing flag points to its table
  // row. Each field is compared separately, so one bad row can report several mismatches.
  for (const Case& c : cases) {
    const MouseVariant v = DecodeMouseVariant(c.msfw);
    SCOPED_TRACE(c.msfw);
    EXPECT_EQ(v.slow_commands, c.slow);
    EXPECT_EQ(v.macro_layout == MacroLayout::kTenEach, c.ten_each_buffers);
    EXPECT_EQ(v.macro_budget == MacroBudget::kShared, c.shared_budget);
    EXPECT_EQ(v.v3_general_page, c.v3);
    EXPECT_EQ(v.gun_capable, c.gun);
    EXPECT_EQ(v.key_sets_switchable, c.key_sets);
    EXPECT_EQ(v.dpi_switch_bytes, c.dpi_sw);
    EXPECT_EQ(v.lighting_line, c.line);
    EXPECT_EQ(v.lighting, c.lighting);
    EXPECT_EQ(v.led_table, c.leds);
  }
}

// Only 20 turns on the keyboard's own key tables, and only 40 turns on pad lighting apply.
// Neighbours on both sides and the negated value stay off.
TEST(FirmwareVariants, KeyboardAndPadNumbers) {
  for (const int kbfw : {0, 1, 19, 21, -20}) EXPECT_FALSE(DecodeKeyboardVariant(kbfw).own_key_tables) << kbfw;
  EXPECT_TRUE(DecodeKeyboardVariant(20).own_key_tables);
  for (const int padfw : {0, 39, 41, -40}) EXPECT_FALSE(DecodePadVariant(padfw).lighting_apply) << padfw;
  EXPECT_TRUE(DecodePadVariant(40).lighting_apply);
}

}  // namespace
}  // namespace nimbrel
