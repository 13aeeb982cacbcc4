/*
 * Checks keyinfo_to_hardware_code, which turns a KeyInfo into the 32-bit code one KeyFamily
 * stores, or -1 when that family cannot store it, along with the snipe and macro parts of
 * GetKeyName. A fixture wires global settings, a fake sensor and fake macro lists into one
 * KeyContext. Each family test runs a table of cases through Check. The last test swaps the fakes
 * for MacroListLookup over real MacroList objects.
 */
#include "model/key_code.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "model/key_fixtures.h"
#include "model/macro_lookup.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::Combo;
using test::Fire;
using test::Fun;
using test::Macro;

struct CodeCase {
  const char* what;
  KeyInfo ki;
  std::int64_t expected;  // -1: cannot be stored
  // Copied into settings_.nInputMethod before each call; only the layout rows set it, every other
  // row runs with 0.
  int input_method = 0;
};

class KeyCodeTest : public ::testing::Test {
 protected:
  // Snipe levels count from 1 into these lists: level 1 puts 0x11 and level 3 puts 0x13 into the
  // Vesk code, and levels 0 and 4 are refused. Macro entries are name, repeat mode and repeat
  // count; 0x12's count of 300 does not fit a byte.
  KeyCodeTest() : sensor_({400, 800, 1600}, {0x11, 0x12, 0x13}) {
    macros_.macros[0x10] = {"Loop0", 0, 0};
    macros_.macros[0x11] = {"Loop1", 1, 5};
    macros_.macros[0x12] = {"Loop2", 2, 300};
    macros_.macros[0x13] = {"Loop7", 7, 1};
    macros_.bullets[0x20] = {"Recoil", 0, 2};
    ctx_.settings = &settings_;
    ctx_.sensor = &sensor_;
    ctx_.macros = &macros_;
  }

  // Both codes print as eight hex digits, so a failure shows the bytes. An expected -1 prints as
  // 0xFFFFFFFF, the same text a returned -1 gives. Expected is int64 so codes such as 0xFF040070
  // can be written as plain literals.
  void Check(KeyFamily family, const std::vector<CodeCase>& cases) {
    for (const CodeCase& c : cases) {
      settings_.nInputMethod = c.input_method;
      std::int32_t code = keyinfo_to_hardware_code(family, c.ki, ctx_);
      char got[16], want[16];
      std::snprintf(got, sizeof got, "0x%08X", static_cast<unsigned>(code));
      std::snprintf(want, sizeof want, "0x%08X", static_cast<unsigned>(c.expected));
      EXPECT_STREQ(got, want) << KeyFamilyName(family) << ": " << c.what;
    }
  }

  GlobalSettings settings_;
  test::FakeSensor sensor_;
  test::FakeMacros macros_;
  KeyContext ctx_;
};

// Traced from the rows, a Vesk combo is key2 HID << 24 | key1 HID << 16 | modifiers << 8 | 0x21,
// so "A then B" is 0x05040021. A macro puts its repeat count, capped at 0xFF and with 0 read as 1,
// in the top byte, and a mode bit of 0x01, 0x02 or 0x04 in the next; mode 7 leaves that byte 0.
// Fire is count << 24 | rate << 16, then a target byte and a tail: 0x31 for buttons, 0x33 for
// modifiers and 0x32 for keys.
TEST_F(KeyCodeTest, Vesk) {
  // For the gun row, 0x281E1260 carries strength 40 (0x28) in its top byte and speed 30 (0x1E)
  // below it. A gun number of 0x0F spills into the mode nibble and is refused.
  Check(KeyFamily::Vesk, {
      {"left button", Fun(1, kIdClick), 0x00000111},
      {"scroll down", Fun(1, kIdScrollDown), 0x0000FF12},
      {"tilt right", Fun(1, kIdTiltRight), 0x00000113},
      {"media player (kind 3)", Fun(3, kIdMediaPlayer), 0x00010022},
      {"favourites (kind 4)", Fun(4, kIdBrowserFavorites), 0x40000022},
      {"mute", Fun(3, kIdMute), 0x00001022},
      {"media id without a row", Fun(3, 41), -1},
      {"Ctrl+Shift+C", Combo(0x03, 'C'), 0x00060321},
      {"A then B", Combo(0, 'A', 'B'), 0x05040021},
      {"French layout sends Q for A", Combo(0, 'A'), 0x00140021, 1},
      {"French layout remaps the second key too", Combo(0, 'B', 'W'), 0x1D050021, 1},
      {"German layout sends Z for Y", Combo(0, 'Y'), 0x001D0021, 2},
      {"macro, repeat mode 0, count 0 counts as 1", Macro(5, 0x10), 0x01010070},
      {"macro, repeat mode 1, count 5", Macro(5, 0x11), 0x05020070},
      {"macro, repeat mode 2, count above a byte", Macro(5, 0x12), 0xFF040070},
      {"macro, unknown repeat mode", Macro(5, 0x13), 0x01000070},
      {"macro not loaded", Macro(5, 0x99), -1},
      {"bullet", Macro(12, 0x20), 0x02010060},
      {"bullet not loaded", Macro(12, 0x10), -1},
      {"fire right button x3 rate 10", Fire(3, 10, kVkRightButton), 0x030A0231},
      {"fire back button", Fire(1, 2, kVkBackButton), 0x01020831},
      {"fire L-Ctrl", Fire(3, 10, 0xA2), 0x030A0133},
      {"fire R-Win", Fire(3, 10, 0x5C), 0x030A8033},
      {"fire key A", Fire(3, 10, 'A'), 0x030A0432},
      {"fire ignores the layout", Fire(3, 10, 'A'), 0x030A0432, 1},
      {"snipe level 1", Fun(8, kIdSnipe, 1), 0x00001142},
      {"snipe last level", Fun(8, kIdSnipe, 3), 0x00001342},
      {"snipe past the list", Fun(8, kIdSnipe, 4), -1},
      {"snipe level 0", Fun(8, kIdSnipe, 0), -1},
      {"gun AKM, mode 1, strength 40, speed 30", Fun(8, kIdGunPreset, (30u << 24) | (40u << 16) | 0x10 | 1),
       0x281E1260},
      {"gun mode 5 counts as 0", Fun(8, kIdGunPreset, 0x53), 0x00000460},
      {"gun number spilling into the mode", Fun(8, kIdGunPreset, 0x0F), -1},
      {"custom key", Fun(8, kIdCustomKey, 0x12345678), 0x12345678},
      {"key off", Fun(8, kIdKeyOff), 0x00000150},
      {"Shift", Fun(8, kIdShift), -1},
      {"keyboard-only function", Fun(8, kIdMsg16), -1},
      {"report rate +", Fun(8, kIdReportRateUp), 0x00010450},
      {"DPI - min", Fun(8, kIdDpiDownMin), 0x00000243},
      {"raw hardware", Fun(9, 2, 0xABCD), 0x0000ABCD},
      {"extra function", Fun(11, 5, 0x55), 0x00000055},
      {"gun menu entry", Fun(10, 192), -1},
      {"no assignment", KeyInfo{}, -1},
  });
}

// Tarn fire is count << 24 | rate << 16 | HID << 8 | 0x20: L-Ctrl gives 0xE0, and mouse targets
// such as 0xF1 are kept. Combos keep only key1, and a lone modifier gives its HID byte under 0x06,
// but two lone modifiers give 0, not -1. For Enter, matrix index 130 selects 0x58 and any other
// index 0x28. Snipe ignores the sensor.
TEST_F(KeyCodeTest, Tarn) {
  // Tarn macros carry no repeat count: modes 0, 1 and 2 put 0x01, 0x05 and 0x04 into the third
  // byte of 0x10000000.
  Check(KeyFamily::Tarn, {
      {"left button", Fun(1, kIdClick), 0x070000F0},
      {"back", Fun(1, kIdBack), 0x070000F4},
      {"double click", Fun(1, kIdDoubleClick), -1},
      {"triple click", Fun(1, kIdTripleClick), 0x00000130},
      {"volume up", Fun(3, kIdVolumeUp), 0x040000E9},
      {"browser stop (kind 4)", Fun(4, kIdBrowserStop), 0x04000226},
      {"Fn", Combo(0, kVkFn), 0x20000000},
      {"lone L-Ctrl", Combo(0x01, 0), 0x060000E0},
      {"lone L-Win", Combo(0x08, 0), 0x060000E3},
      {"lone R-Win", Combo(0x80, 0), 0x060000E3},
      {"lone R-Alt", Combo(0x40, 0), 0x060000E6},
      {"two lone modifiers", Combo(0x03, 0), 0},
      {"browser back key", Combo(0, 0xA6), 0x04000224},
      {"media select key", Combo(0, 0xB5), 0x04000183},
      {"mail key with a modifier", Combo(0x01, 0xB4), 0x0400018A},
      {"launch key", Combo(0, 0xB6), -1},
      {"launch key 2", Combo(0, 0xB7), -1},
      {"Shift+A, second key ignored", Combo(0x02, 'A', 'B'), 0x00000204},
      {"French layout sends Q for A", Combo(0, 'A'), 0x00000014, 1},
      {"Enter in the main block", Combo(0, 0x0D, 0, 81), 0x00000028},
      {"Enter on the numeric pad", Combo(0, 0x0D, 0, 130), 0x00000058},
      {"Enter elsewhere", Combo(0, 0x0D, 0, 5), 0x00000028},
      {"macro, repeat mode 0", Macro(5, 0x10), 0x10000100},
      {"macro, repeat mode 1", Macro(5, 0x11), 0x10000500},
      {"macro, repeat mode 2", Macro(5, 0x12), 0x10000400},
      {"macro, other repeat mode", Macro(5, 0x13), 0x10000000},
      {"macro not loaded", Macro(5, 0x99), -1},
      {"fire L-Ctrl", Fire(3, 10, 0xA2), 0x030AE020},
      {"fire R-Win", Fire(3, 10, 0x5C), 0x030AE720},
      {"fire right button kept", Fire(3, 10, kVkRightButton), 0x030AF120},
      {"fire tilt kept", Fire(3, 10, kVkTiltRight), 0x030AF620},
      {"fire key A", Fire(3, 10, 'A'), 0x030A0420},
      {"snipe needs no sensor", Fun(8, kIdSnipe, 9), 0x00008140},
      {"key off", Fun(8, kIdKeyOff), 0x00000000},
      {"speed +", Fun(8, kIdSpeedUp), 0x0D000100},
      {"brightness msg20", Fun(8, kIdBrightnessMsg20), 0x0C000300},
      {"special triple click", Fun(8, kIdSpecialTripleClick), 0x00000130},
      {"report rate switch", Fun(8, kIdReportRateSwitch), -1},
      {"Shift", Fun(8, kIdShift), -1},
      {"raw hardware", Fun(9, 0, 0x04001234), 0x04001234},
      {"extra function", Fun(11, 0, 0x55), -1},
      {"bullet", Macro(12, 0x20), -1},
  });
}

// Olm refuses key off, fire, raw hardware, extra functions and bullets, and does not apply the
// layout remap.
TEST_F(KeyCodeTest, Olm) {
  Check(KeyFamily::Olm, {
      {"left button", Fun(1, kIdClick), 0x0000F010},
      {"forward", Fun(1, kIdForward), 0x0000F410},
      {"scroll up", Fun(1, kIdScrollUp), -1},
      {"play/pause", Fun(3, kIdPlayPause), 0xCD000001},
      {"search (kind 4)", Fun(4, kIdBrowserSearch), 0x21020001},
      {"Ctrl+A then B", Combo(0x01, 'A', 'B'), 0x05040100},
      {"no layout remap", Combo(0, 'A'), 0x00040000, 1},
      {"Fn", Combo(0, kVkFn), 0x00B00000},
      {"macro, repeat mode 0", Macro(5, 0x10), 0x00010002},
      {"macro, repeat mode 1", Macro(5, 0x11), 0x00020002},
      {"macro, repeat mode 2", Macro(5, 0x12), 0x00040002},
      {"macro, other repeat mode", Macro(5, 0x13), 0x00000002},
      {"macro not loaded", Macro(5, 0x99), -1},
      {"key off", Fun(8, kIdKeyOff), -1},
      {"fire", Fire(3, 10, 'A'), -1},
      {"Shift", Fun(8, kIdShift), -1},
      {"raw hardware", Fun(9, 0, 0x1234), -1},
      {"extra function", Fun(11, 0, 0x55), -1},
      {"bullet", Macro(12, 0x20), -1},
  });
}

// For every catalogue entry of kind kKindMedia and every family, kinds 3 and 4 must give one code,
// and that code is never -1.
TEST_F(KeyCodeTest, MediaKindsThreeAndFourAgreeOnEveryFamily) {
  for (const CatalogueEntry& e : KeyCatalogue()) {
    if (e.kind != kKindMedia) continue;
    for (KeyFamily f : {KeyFamily::Vesk, KeyFamily::Tarn, KeyFamily::Olm}) {
      EXPECT_EQ(keyinfo_to_hardware_code(f, Fun(3, e.id), ctx_), keyinfo_to_hardware_code(f, Fun(4, e.id), ctx_));
      EXPECT_NE(keyinfo_to_hardware_code(f, Fun(3, e.id), ctx_), -1) << e.id;
    }
  }
}

// Ids appear in lower-case hex. Vesk bullet misses are logged under get_macro_by_id_mcb. The
// raw-hardware result is not checked; only its log line is.
TEST_F(KeyCodeTest, MissingMacrosAndRawCodesAreLogged) {
  test::LogCapture log;
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Macro(5, 0xABC), ctx_), -1);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Tarn, Macro(5, 0xABD), ctx_), -1);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Macro(12, 0xABE), ctx_), -1);
  keyinfo_to_hardware_code(KeyFamily::Vesk, Fun(9, 0, 0x1F), ctx_);
  EXPECT_TRUE(log.Contains("keyinfo_to_hardware_code can't find macro id 0xabc"));
  EXPECT_TRUE(log.Contains("keyinfo_to_hardware_code can't find macro id 0xabd"));
  EXPECT_TRUE(log.Contains("get_macro_by_id_mcb can't find macro id 0xabe"));
  EXPECT_TRUE(log.Contains("FUN_HW dwHdCode=0x1f"));
}

// Snipe without a usable level: the key cannot be stored (-1) and its name
// shows DPI 0, instead of reading past the sensor's list.
TEST_F(KeyCodeTest, SnipeOutsideTheSensorListOrWithoutSensor) {
  // The fixture leaves texts unset, so names need IdTexts here. Level 0xFFFFFFFF is refused and
  // named with DPI 0, while level 2 names the second DPI entry, 800.
  ctx_.texts = test::IdTexts();
  KeyInfo far = Fun(8, kIdSnipe, 0xFFFFFFFF);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, far, ctx_), -1);
  EXPECT_EQ(GetKeyName(far, ctx_), "tc_snipe - 0");
  EXPECT_EQ(GetKeyName(Fun(8, kIdSnipe, 0), ctx_), "tc_snipe - 0");
  EXPECT_EQ(GetKeyName(Fun(8, kIdSnipe, 2), ctx_), "tc_snipe - 800");

  // With no sensor, level 1 is refused as well and named with DPI 0.
  ctx_.sensor = nullptr;
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Fun(8, kIdSnipe, 1), ctx_), -1);
  EXPECT_EQ(GetKeyName(Fun(8, kIdSnipe, 1), ctx_), "tc_snipe - 0");

  // Level 2 is refused even though dpi has a second entry, because lk holds only one; level 1
  // gives 0x21 above 0x42.
  test::FakeSensor lk_shorter({400, 800}, {0x21});
  ctx_.sensor = &lk_shorter;
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Fun(8, kIdSnipe, 1), ctx_), 0x2142);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Fun(8, kIdSnipe, 2), ctx_), -1);
}

// Parsing ignores case; an unknown name gives a value that tests false.
TEST(KeyFamilyNames, ParseAnyCase) {
  EXPECT_EQ(ParseKeyFamily("vesk"), KeyFamily::Vesk);
  EXPECT_EQ(ParseKeyFamily("TARN"), KeyFamily::Tarn);
  EXPECT_EQ(ParseKeyFamily("Olm"), KeyFamily::Olm);
  EXPECT_FALSE(ParseKeyFamily("pad"));
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

// One StMacro is added as a macro, then refilled and added as a bullet, so each id sits in its own
// list: 0x654321 looked up as a macro gives -1. Loop mode 1 with count 4 gives 0x04020070, and the
// bullet's count 0 is read as 1.
TEST(MacroListLookup, CodesAndNamesFromTheLoadedLists) {
  MacroList macros(MacroKind::kMacro);
  MacroList bullets(MacroKind::kBullet);
  StMacro record{};
  record.magic = kMacroMagic;
  record.MacroID = 0x123456;
  record.loop_mode = 1;
  record.repeat_count = 4;
  record.SetName("Combo");
  macros.AddMacro(record);
  record.MacroID = 0x654321;
  record.loop_mode = 0;
  record.repeat_count = 0;
  record.SetName("AK");
  bullets.AddBullet(record);

  MacroListLookup lookup(macros, bullets);
  KeyContext ctx;
  ctx.macros = &lookup;
  ctx.texts = test::IdTexts();
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, test::Macro(kKindMacro, 0x123456), ctx), 0x04020070);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Tarn, test::Macro(kKindMacro, 0x123456), ctx), 0x10000500);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, test::Macro(kKindBullet, 0x654321), ctx), 0x01010060);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, test::Macro(kKindMacro, 0x654321), ctx), -1);
  EXPECT_EQ(GetKeyName(test::Macro(kKindMacro, 0x123456), ctx), "tc_mac_def - Combo");
  EXPECT_EQ(GetKeyName(test::Macro(kKindBullet, 0x654321), ctx), "tc_bullet14 - AK");
}

}  // namespace
}  // namespace nimbrel
