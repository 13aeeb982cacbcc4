/*
 * Checks how GetKeyName and VkName build display names from text ids looked up through the
 * context, and the VkToHid and RemapForInputMethod tables. IdTexts makes each text its own id, so
 * each expected name shows which id was asked for; an empty result means no name exists. Keyboard
 * type, a KeyboardLayout and a language table can each change the result.
 */
#include <gtest/gtest.h>

#include "model/key_catalogue.h"
#include "model/key_fixtures.h"
#include "model/virtual_keys.h"

namespace nimbrel {
namespace {

using test::Combo;
using test::Fire;
using test::Fun;
using test::Macro;

class KeyNameTest : public ::testing::Test {
 protected:
  KeyNameTest() : sensor_({400, 800}, {1, 2}) {
    macros_.macros[0x10] = {"MyMacro", 0, 1};
    macros_.bullets[0x20] = {"Recoil", 0, 1};
    ctx_.settings = &settings_;
    ctx_.texts = test::IdTexts();
    ctx_.sensor = &sensor_;
    ctx_.macros = &macros_;
  }
  GlobalSettings settings_;
  test::FakeSensor sensor_;
  test::FakeMacros macros_;
  KeyContext ctx_;
};

// Unknown ids inside a known kind give "": mouse 28, media 41, special 165, hardware index 4 and
// extra index 6. For gun presets, the low nibble plus one picks the gun text (0x11 gives
// tc_gunname2) and the next nibble picks the part after "+". Fire names join tc_fire with the
// target's own name.
TEST_F(KeyNameTest, NamesOfEveryKind) {
  struct Case {
    KeyInfo ki;
    const char* name;
  } cases[] = {
      {KeyInfo{}, ""},
      {Fun(1, kIdClick), "tc_click"},
      {Fun(1, kIdTiltLeft), "tc_mvl"},
      {Fun(1, 28), ""},
      {Fun(3, kIdBrowserBack), "tc_back"},
      {Fun(4, kIdBrowserForward), "tc_forward"},
      {Fun(3, 41), ""},
      {Macro(5, 0x10), "tc_mac_def - MyMacro"},
      {Macro(5, 0x11), ""},
      {Macro(12, 0x20), "tc_bullet14 - Recoil"},
      {Macro(12, 0x10), ""},
      {Fun(8, kIdShift), "Shift"},
      {Fun(8, kIdSpecialTripleClick), ""},
      {Fun(8, kIdKeyOff), "tc_key_off"},
      {Fun(8, 165), ""},
      {Fun(8, kIdSpeedUp), "tc_speed +"},
      {Fun(8, kIdSpeedDown), "tc_speed -"},
      {Fun(8, kIdSpeedMsg20), "tc_msg20"},
      {Fun(8, kIdBrightnessUp), "tc_brightness +"},
      {Fun(8, kIdBrightnessDown), "tc_brightness -"},
      {Fun(8, kIdReportRateUp), "tc_reportsw +"},
      {Fun(8, kIdReportRateDown), "tc_reportsw -"},
      {Fun(8, kIdSnipe, 2), "tc_snipe - 800"},
      {Fire(3, 10, kVkRightButton), "tc_fire - tc_menu"},
      {Fire(3, 10, kVkBackButton), "tc_fire - tc_back"},
      {Fire(3, 10, kVkTiltLeft), "tc_fire - tc_titlt1"},
      {Fire(3, 10, kVkTiltRight), "tc_fire - tc_titlt2"},
      {Fire(3, 10, 'K'), "tc_fire - K"},
      {Fun(8, kIdGunPreset, 0x11), "tc_chiji14 tc_gunname2 + 4X"},
      {Fun(8, kIdGunPreset, 0x06), "tc_chiji14 tc_gunname7 + tc_chiji6"},
      {Fun(8, kIdGunPreset, 0x20), "tc_chiji14 tc_gunname1 + tc_chiji15"},
      {Fun(9, 0, 0x1234), "tc_hw1"},
      {Fun(9, 3), "tc_hw4"},
      {Fun(9, 4), ""},
      {Fun(11, 0), "tc_ex1"},
      {Fun(11, 5), "tc_ex6"},
      {Fun(11, 6), ""},
      {Fun(10, kIdGunPreset), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetKeyName(c.ki, ctx_), c.name) << std::hex << "FunID 0x" << c.ki.FunID.get();
}

// With only two texts in the table, a missing text gives "" rather than the id, and the Fire name
// reuses the click text.
TEST_F(KeyNameTest, NamesComeFromTheLanguageTable) {
  TextTable table;
  table.Set("tc_click", "Left click");
  table.Set("tc_fire", "Fire");
  ctx_.texts = TextsOf(table);
  EXPECT_EQ(GetKeyName(Fun(1, kIdClick), ctx_), "Left click");
  EXPECT_EQ(GetKeyName(Fire(1, 1, kVkLeftButton), ctx_), "Fire - Left click");
  EXPECT_EQ(GetKeyName(Fun(1, kIdMiddle), ctx_), "");
}

// An empty tc_gunname2 falls back to the built-in AKM. Gun number 0x0C gives no name at all, which
// leaves two spaces.
TEST_F(KeyNameTest, GunNamesFallBackToTheBuiltInNames) {
  ctx_.texts = test::IdTexts({{"tc_gunname2", ""}, {"tc_chiji14", "Gun"}});
  EXPECT_EQ(GetKeyName(Fun(8, kIdGunPreset, 0x11), ctx_), "Gun AKM + 4X");
  EXPECT_EQ(GetKeyName(Fun(8, kIdGunPreset, 0x0C), ctx_), "Gun  + tc_chiji6");
}

// Left and right modifier bits collapse to one name, so 0x44 gives a single Alt. Names print in
// the order Ctrl, Alt, Shift, Win, then key1 and key2.
TEST_F(KeyNameTest, Combinations) {
  struct Case {
    KeyInfo ki;
    const char* name;
  } cases[] = {
      {Combo(0, kVkFn), "Fn"},
      {Combo(0x02, 'A'), "Shift + A"},
      {Combo(0x10, 0), "Ctrl"},
      {Combo(0x80, 0), "Win"},
      {Combo(0xFF, 'C', 0x70), "Ctrl + Alt + Shift + Win + C + F1"},
      {Combo(0x44, 0, 0x0D), "Alt + Enter"},
      {Combo(0, 0xA2), "L_Ctrl"},
      {Combo(0, 0xB3), "tc_PL"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyName(c.ki, ctx_), c.name);

  // Once tc_ctrl has text, it names both the Ctrl modifier and the lone 0xA3 key.
  ctx_.texts = test::IdTexts({{"tc_ctrl", "Strg"}});
  EXPECT_EQ(GetKeyName(Combo(0x11, 'C'), ctx_), "Strg + C");
  EXPECT_EQ(GetKeyName(Combo(0, 0xA3), ctx_), "Strg");
}

// 0x0D and 0x2B share "Enter". 0xB4, 245 and 0xFF name nothing, and mouse and media keys answer
// with text ids.
TEST_F(KeyNameTest, VkNames) {
  struct Case {
    int vk;
    const char* name;
  } cases[] = {
      {0x08, "Backspace"}, {0x0C, "Clr"},     {0x0D, "Enter"},          {0x2B, "Enter"},
      {0x10, "Shift"},     {0x11, "Ctrl"},    {0x12, "Alt"},            {0x14, "CapsLock"},
      {0x29, "Select"},    {0x2A, "Print"},   {0x2C, "PrintScreen"},    {0x2F, "Help"},
      {0x30, "0"},         {0x39, "9"},       {0x5B, "L_Win"},          {0x5D, "App"},
      {0x60, "Num 0"},     {0x69, "Num 9"},   {0x6A, "Num *"},          {0x6C, "\\"},
      {0x6F, "Num /"},     {0x70, "F1"},      {0x7B, "F12"},            {0x90, "NumLock"},
      {0x91, "Scroll Lock"}, {0xA1, "R_Shift"}, {0xA2, "L_Ctrl"},       {0xA5, "R_Alt"},
      {0xAC, "tc_kbmedia_main"}, {0xB5, "tc_kbmedia_msel"}, {0xB4, ""}, {240, "tc_click"},
      {244, "tc_back"},    {245, ""},         {0xFF, ""},               {'A', "A"},
      {0xBA, ";"},         {0xC0, "`"},       {0xDE, "'"},              {0xE2, "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(VkName(static_cast<std::uint8_t>(c.vk), ctx_), c.name) << c.vk;
}

// nKbType remaps the key before naming: type 1 turns 89 into Z and 90 into Y, type 2 turns 65 into
// Q, and types 3 and 4 leave 89 as Y.
TEST_F(KeyNameTest, KbTypeRenamesBeforeNaming) {
  struct Case {
    int kb_type;
    int vk;
    const char* name;
  } cases[] = {
      {0, 89, "Y"}, {1, 89, "Z"}, {1, 90, "Y"}, {1, 186, "`"}, {1, 221, "="}, {1, 'A', "A"},
      {2, 65, "Q"}, {2, 87, "Z"}, {2, 77, ","}, {2, 186, "M"}, {2, 191, ""},  // 223 types nothing in US
      {3, 89, "Y"}, {3, 220, "/"}, {4, 89, "Y"}, {4, 186, ";"},
  };
  for (const Case& c : cases) {
    settings_.nKbType = c.kb_type;
    EXPECT_EQ(VkName(static_cast<std::uint8_t>(c.vk), ctx_), c.name) << c.kb_type << " " << c.vk;
  }
}

// With a layout set, its answer replaces the default name for ordinary keys, so 'A' becomes "",
// while Enter keeps its built-in name.
TEST_F(KeyNameTest, OtherKeysAskTheKeyboardLayout) {
  struct German : KeyboardLayout {
    std::string CharacterOf(std::uint8_t vk) const override { return vk == 0xBA ? "\xC3\x96" : ""; }
  } german;
  ctx_.layout = &german;
  EXPECT_EQ(VkName(0xBA, ctx_), "\xC3\x96");
  EXPECT_EQ(VkName('A', ctx_), "");
  EXPECT_EQ(VkName(0x0D, ctx_), "Enter");
}

// Exactly 108 of the 256 keys have a HID usage. Generic Shift and Ctrl, kVkFn and 0x6C map to 0,
// while sided modifiers such as 0xA2 map to 0xE0.
TEST(VirtualKeys, VkToHidTable) {
  int rows = 0;
  for (int vk = 0; vk < 256; ++vk) rows += VkToHid(static_cast<std::uint8_t>(vk)) != 0;
  EXPECT_EQ(rows, 108);
  struct Case {
    int vk;
    int hid;
  } cases[] = {
      {'A', 0x04}, {'Z', 0x1D},  {'1', 0x1E},  {'9', 0x26},  {'0', 0x27},  {0x70, 0x3A}, {0x7B, 0x45},
      {0x0D, 0x28}, {0x1B, 0x29}, {0x20, 0x2C}, {0xBD, 0x2D}, {0xBA, 0x33}, {0xBF, 0x38}, {0x14, 0x39},
      {0x2C, 0x46}, {0x13, 0x48}, {0x26, 0x52}, {0x90, 0x53}, {0x6B, 0x57}, {0xFD, 0x58}, {0x61, 0x59},
      {0x69, 0x61}, {0x60, 0x62}, {0x6E, 0x63}, {0xE2, 0x64}, {0x5D, 0x65}, {0xC2, 0x85}, {0xC1, 0x87},
      {0xC3, 0x89}, {0xA2, 0xE0}, {0xA0, 0xE1}, {0x5B, 0xE3}, {0xA5, 0xE6}, {0x5C, 0xE7}, {0x10, 0},
      {0x11, 0},    {0xFF, 0},    {kVkFn, 0},   {0x6C, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VkToHid(static_cast<std::uint8_t>(c.vk)), c.hid) << std::hex << c.vk;
}

// Method 1 swaps A and Q and sends M to 0xBA; method 2 swaps Y and Z and swaps 0xBB with 0xDD. The
// rows with method 0 or 3, and unlisted keys, come back unchanged.
TEST(VirtualKeys, InputMethodRemaps) {
  struct Case {
    int method;
    int vk;
    int to;
  } cases[] = {
      {1, 'A', 'Q'}, {1, 'Q', 'A'}, {1, 'M', 0xBA}, {1, 0xBC, 'M'}, {1, 0xDF, 0xBF}, {1, 'Y', 'Y'},
      {2, 'Y', 'Z'}, {2, 'Z', 'Y'}, {2, 0xBB, 0xDD}, {2, 0xDD, 0xBB}, {2, 'A', 'A'}, {3, 'A', 'A'},
      {0, 'A', 'A'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RemapForInputMethod(static_cast<std::uint8_t>(c.vk), c.method), c.to) << c.method << " " << c.vk;
}

}  // namespace
}  // namespace nimbrel
