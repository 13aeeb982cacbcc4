/*
 * Checks the keyboard, FN, gesture and pad description readers through the LoadKeyboard fixture.
 * The fixture returns an object holding the parsed description in d.Kb, the gVar state and the
 * recorded prompts. Each test feeds INI text and then checks both the stored values and the
 * messages the loader raised, using TitleOf, Count and Shown. The FN and GEST tables and the pad
 * section are also read directly through LoadKeyboardKeyTables and ReadPadDescription, so their
 * inputs can be set up by hand.
 */
#include <gtest/gtest.h>

#include "description_fixture.h"

namespace nimbrel {
namespace {

using test::LoadKeyboard;

// An empty [KB] section must give the built-in layout, effects and slot table with no prompts.
// LEDParam holds two numbers per effect, so effect n sits at indexes 2n and 2n+1.
TEST(KeyboardDescription, Defaults) {
  auto l = LoadKeyboard("[KB]\n");
  const KeyboardDescription& kb = l->d.Kb;
  EXPECT_EQ(kb.rcKB, (Rect{280, 180, 954, 365}));
  EXPECT_EQ(kb.EffectNum, 13);
  EXPECT_EQ(kb.RGBIndex, (std::array<std::uint8_t, 3>{2, 1, 0}));
  EXPECT_EQ(kb.LEDParam[10], 0);  // effect 5: (0, 35)
  EXPECT_EQ(kb.LEDParam[11], 35);
  EXPECT_EQ(kb.LEDParam[28], 0);  // past the 14 default pairs
  EXPECT_EQ(kb.ledSlots[4].effect(), 1);
  EXPECT_EQ(kb.ledSlots[4].w[2], 0);
  EXPECT_EQ(kb.ledSlots[12].effect(), 18);
  EXPECT_EQ(kb.ledSlots[12].colour(3), 0x00FFFFu);
  EXPECT_EQ(kb.ledSlots[13].effect(), 0);
  EXPECT_EQ(kb.CustomGp[1], 4);
  EXPECT_EQ(kb.nKeyNum, 0);
  EXPECT_TRUE(l->prompts.messages().empty());
}

// Trace of the kept lines: K1, K2, K4, K6 and K8 become entries 0 to 4. K3 is dropped for its
// matrix index, and K5 and K7 each raise one parse error. Reading stops at K9, so K10 is never
// seen. MaxEftKeyIndex equals the five kept entries.
TEST(KeyboardDescription, KeyLines) {
  auto l = LoadKeyboard(
      "[KB]\n[KBKEY]\n"
      "K1=1,2,30,40,2,41,3,10,11\n"
      "K2=1,2,30,40,2,A0,0,12,13\n"   // lone left Shift
      "K3=1,2,30,40,9,1,1234,150,1\n"  // matrix index 150: dropped
      "K4=1,2,30,40,9,1,1234,14,15\n"  // takes the dropped line's place
      "K5=1,2,x,40,2,41,0,1,1\n"       // does not parse
      "K6=1,2,30,40,3,26,0,16,17\n"
      "K7=1,2,30,40,2,5C,0\n"          // truncated
      "K8=1,2,30,40,2,11,0,18,19\n"    // lone Ctrl (the generic code)
      "K10=1,2,30,40,2,41,0,20,21\n"); // after the first missing key: not read
  const KeyboardDescription& kb = l->d.Kb;
  ASSERT_EQ(kb.nKeyNum, 5);
  // For K1, kind 2 sits in the top byte of FunID with 0xA0 below it. The key 0x41 itself goes to
  // Key1 and the modifier bits to Modifiers.
  EXPECT_EQ(kb.g_defKEY[0].FunID, 0x020000A0u);
  EXPECT_EQ(kb.g_defKEY[0].Key1, 0x41);
  EXPECT_EQ(kb.g_defKEY[0].Modifiers, 3);
  EXPECT_EQ(kb.g_defKEY[0].rcKey.get(), (Rect{1, 2, 30, 40}));
  EXPECT_EQ(kb.g_defKEY[0].nMatrixInx, 10);
  EXPECT_EQ(kb.g_defKEY[0].nLedInx, 11u);
  // -1 marks a key that no FN line has given a slot.
  EXPECT_EQ(kb.g_defKEY[0].nFnInx, -1);
  EXPECT_EQ(kb.g_defKEY[1].Key1, 0);
  EXPECT_EQ(kb.g_defKEY[1].Modifiers, kModLShift);
  EXPECT_EQ(kb.g_defKEY[1].ModVk, 0xA0);
  EXPECT_EQ(kb.g_defKEY[2].FunID, 0x09000001u);
  EXPECT_EQ(kb.g_defKEY[2].Param, 0x1234u);
  EXPECT_EQ(kb.g_defKEY[2].nMatrixInx, 14);
  EXPECT_EQ(kb.g_defKEY[3].FunID, 0x03000026u);
  EXPECT_EQ(kb.g_defKEY[4].Modifiers, kModLCtrl);
  EXPECT_EQ(kb.g_defKEY[4].ModVk, 0x11);
  EXPECT_EQ(l->TitleOf("Wrong matrix index value!"), "Warning");
  EXPECT_EQ(l->Count("Data parse error!"), 2);
  EXPECT_EQ(l->TitleOf("Data parse error!"), "Error");
  EXPECT_EQ(kb.MaxEftKeyIndex, 5);
}

// A KBKEY line's parameter goes to a raw hardware function only (besides
// the modifiers of a key combination); FN and GEST lines give it to every
// kind but the key combination.
TEST(KeyboardDescription, OnlyARawHardwareKeyTakesTheKbkeyParameter) {
  // K1 (kind 3), K2 (kind 8) and K4 (kind 5) lose their parameter, while K3 (kind 9) keeps 0x77.
  // The FN line for K1 keeps 0x66 even though it is kind 3, and the GEST line keeps 9.
  auto l = LoadKeyboard(
      "[KB]\nShowGest=1\n[KBKEY]\n"
      "K1=1,2,30,40,3,26,55,1,1\n"
      "K2=1,2,30,40,8,B5,7,2,2\n"
      "K3=1,2,30,40,9,2,77,3,3\n"
      "K4=1,2,30,40,5,0,12345,4,4\n"
      "[FN]\nK1=3,27,66,0\n"
      "[GEST]\nK1=8,B5,9,5\n");
  const auto& keys = l->d.Kb.g_defKEY;
  ASSERT_EQ(l->d.Kb.nKeyNum, 4);
  EXPECT_EQ(keys[0].FunID, 0x03000026u);
  EXPECT_EQ(keys[0].Param, 0u);
  EXPECT_EQ(keys[1].FunID, 0x080000B5u);
  EXPECT_EQ(keys[1].Param, 0u);
  EXPECT_EQ(keys[2].Param, 0x77u);
  EXPECT_EQ(keys[3].Param, 0u);
  EXPECT_EQ(keys[0].FnKey.Param, 0x66u);
  EXPECT_EQ(l->d.Kb.gestures[0].Param, 9u);
}

// K1 and K3 share matrix index 5. With 0 as the second fixture argument nothing is reported. With
// 1, exactly one warning names the pair.
TEST(KeyboardDescription, DuplicateMatrixIndexesWithTheDebugLog) {
  const std::string cfg = "[KBKEY]\nK1=0,0,1,1,2,41,0,5,1\nK2=0,0,1,1,2,42,0,6,2\nK3=0,0,1,1,2,43,0,5,3\n";
  EXPECT_TRUE(LoadKeyboard(cfg, 0)->prompts.messages().empty());
  auto l = LoadKeyboard(cfg, 1);
  EXPECT_EQ(l->TitleOf("Key1 and Key3 has the same matrix index"), "Warning");
  EXPECT_EQ(l->prompts.messages().size(), 1u);
}

TEST(KeyboardDescription, LimitsOfTheKeyTable) {
  std::string cfg = "[KBKEY]\n";
  // The matrix index is i % 150, so every line stays under the rejected value 150. Only the count
  // limit can stop the table.
  for (int i = 1; i <= 160; ++i) cfg += "K" + std::to_string(i) + "=0,0,1,1,2,41,0," + std::to_string(i % 150) + ",1\n";
  auto l = LoadKeyboard(cfg);
  EXPECT_EQ(l->d.Kb.nKeyNum, kMaxKbKeys);
}

// Out-of-range values are stored as read and warned about once. The Usable* accessors clamp them
// when used, so EffectNum 18 stays usable while ColorIndex 7 falls back to 0. A short LEDParam
// list overwrites only its first entries.
TEST(KeyboardDescription, ValuesKeptAfterTheirWarningStayUsable) {
  auto l = LoadKeyboard("[KB]\nEffectOffset=61\nEffectNum=18\nColorIndex=7\nLEDParam=1,2,3\n");
  const KeyboardDescription& kb = l->d.Kb;
  EXPECT_EQ(l->TitleOf("Invalid nEffectOffset"), "Warning");
  EXPECT_EQ(l->TitleOf("Invalid nEffectNum"), "Warning");
  EXPECT_TRUE(l->Shown("Invalid gVar.nColorIndex"));
  EXPECT_TRUE(l->Shown("Invalid LEDParam"));
  EXPECT_EQ(kb.EffectOffset, 61);
  EXPECT_EQ(kb.EffectNum, 18);
  EXPECT_EQ(kb.ColorIndex, 7);
  EXPECT_EQ(kb.UsableEffectNum(), 18);
  EXPECT_EQ(kb.UsableColorIndex(), 0);
  EXPECT_EQ(kb.LEDParam[1], 2);
  EXPECT_EQ(kb.LEDParam[3], 35);  // the rest keeps its default

  // Clamping on both sides: a negative offset reads as 0, a huge count reads as the slot count,
  // and the speed and brightness lookups return 0 for out-of-range effects.
  auto huge = LoadKeyboard("[KB]\nEffectOffset=-3\nEffectNum=4000\n");
  EXPECT_EQ(huge->d.Kb.UsableEffectOffset(), 0);
  EXPECT_EQ(huge->d.Kb.UsableEffectNum(), kKbLedSlots);
  EXPECT_EQ(huge->d.Kb.EffectSpeed(4000), 0);
  EXPECT_EQ(huge->d.Kb.EffectBrightness(-1), 0);
  EXPECT_EQ(LoadKeyboard("[KB]\nEffectOffset=500\n")->d.Kb.UsableEffectOffset(), kKbConfigBlock - 1);
}

TEST(KeyboardDescription, RgbIndexMustBeAPermutation) {
  struct Case {
    const char* value;
    std::array<std::uint8_t, 3> expect;
    bool error;
  };
  // Only three distinct values from 0 to 2 are accepted. A duplicate, a value out of range, a
  // short list or a negative value keeps the {2,1,0} default and shows the error.
  const Case cases[] = {
      {"0,1,2", {0, 1, 2}, false}, {"1,2,0", {1, 2, 0}, false}, {"0,1,1", {2, 1, 0}, true},
      {"3,0,0", {2, 1, 0}, true},  {"0,1", {2, 1, 0}, true},    {"-1,2,2", {2, 1, 0}, true},
  };
  for (const Case& c : cases) {
    auto l = LoadKeyboard(std::string("[KB]\nRGBIndex=") + c.value + "\n");
    EXPECT_EQ(l->d.Kb.RGBIndex, c.expect) << c.value;
    EXPECT_EQ(l->Shown("R G B Index Error"), c.error) << c.value;
  }
}

TEST(KeyboardDescription, ColourGroups) {
  // Twelve groups are asked for but only ten are kept, and NoColorKey 400 is cut to the key-table
  // size. VorirerKeyColor1=1,9,0,8,FF sets CustomGp[1] to 9, and the test expects that group's
  // colour list to be {1,0,0,8,0}.
  std::string cfg = "[KB]\nVorirerGroupNum=12\nNoColorKey=400\n";
  for (int n = 1; n <= 12; ++n) cfg += "VorirerKey" + std::to_string(n) + "=41,42\n";
  cfg += "VorirerKeyColor1=1,9,0,8,FF\n";
  auto l = LoadKeyboard(cfg);
  const KeyboardDescription& kb = l->d.Kb;
  EXPECT_EQ(kb.VorirerGroupNum, 10);
  EXPECT_EQ(kb.groups.size(), 10u);
  EXPECT_EQ(kb.CustomGp[1], 9);
  EXPECT_EQ(kb.groups[0].colours, (std::vector<std::uint8_t>{1, 0, 0, 8, 0}));
  EXPECT_EQ(kb.NoColorKey, kMaxKbKeys);

  // With no VorirerKey2 line, the group list stops after the first group and VorirerKey3 is never
  // read.
  auto gap = LoadKeyboard("[KB]\nVorirerKey1=41\nVorirerKey3=42\n");
  EXPECT_EQ(gap->d.Kb.groups.size(), 1u);  // the list ends at the first missing key
}

TEST(KeyboardDescription, OutlinesRectanglesAndSlots) {
  // The outline (1,1),(5,1),(5,9),(2,9) does not close, which raises the error, yet its four
  // points stay. rcKB with three numbers is refused and the default rectangle is kept. LedOptN
  // fills slot N-1.
  auto l = LoadKeyboard(
      "[KB]\nUnRectKey=70,1,1,5,1,5,9,2,9\nrcKB=10,20,30\n"
      "LedOpt2=9,1,0,1,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21\nLedOpt3=4,1,1\n");
  const KeyboardDescription& kb = l->d.Kb;
  EXPECT_EQ(l->TitleOf("EnterPt[0]!=EnterPt[Last] "), "Error");
  EXPECT_EQ(kb.UnRectKey.nKey, 70);
  EXPECT_EQ(kb.UnRectKey.points.size(), 4u);
  EXPECT_EQ(l->TitleOf("Wrong rect num"), "Error");
  EXPECT_EQ(kb.rcKB, (Rect{280, 180, 954, 365}));
  EXPECT_EQ(kb.ledSlots[1].effect(), 9);
  EXPECT_EQ(kb.ledSlots[1].w[6], 1);
  // Colours are built from triples with red in the low byte: 1,2,3 gives 0x030201, and 19,20,21
  // gives 0x151413.
  EXPECT_EQ(kb.ledSlots[1].colour(0), 0x030201u);  // from b5, which is also the fifth flag
  EXPECT_EQ(kb.ledSlots[1].colour(6), 0x151413u);
  EXPECT_EQ(kb.ledSlots[2].effect(), 4);
  EXPECT_EQ(kb.ledSlots[2].colour(0), 0x0000FFu);  // five numbers or fewer keep the colours

  // Forty points are cut at kMaxOutlinePoints. A closed outline with a four-number rcKB raises no
  // prompt at all.
  std::string many = "[KB]\nUnRectKey=70";
  for (int i = 0; i < 40; ++i) many += ",1,1";
  EXPECT_EQ(LoadKeyboard(many + "\n")->d.Kb.UnRectKey.points.size(), static_cast<std::size_t>(kMaxOutlinePoints));
  EXPECT_TRUE(LoadKeyboard("[KB]\nUnRectKey=70,1,1,5,1,5,9,1,1\nrcKB=10,20,30,40\n")->prompts.messages().empty());
}

TEST(FnTable, SlotsLimitsAndFreeSlotAssignment) {
  // K2 has no index, so it gets the lowest free slot only after K6, a later line, has claimed slot
  // 1. Lines with an explicit index are therefore placed first. In this case index 255 gets the
  // free slot 3 and index 200 ends at 47.
  std::string cfg = "[KB]\n[FN]\nK1=3,26,0,0\nK2=8,B5,7\nK3=2,A2,0,255\nK4=3,27,0,200\nK5=3,28,x\nK6=2,41,0,1\n";
  auto l = LoadKeyboard(cfg);
  const auto& keys = l->d.Kb.g_defKEY;
  EXPECT_EQ(keys[0].FnKey.FunID, 0x03000026u);
  EXPECT_EQ(keys[0].nFnInx, 0);
  EXPECT_EQ(keys[1].FnKey.Param, 7u);
  EXPECT_EQ(keys[1].nFnInx, 2);  // lowest free: 0 taken by K1, 1 by K6
  EXPECT_EQ(keys[2].FnKey.Modifiers, kModLCtrl);
  EXPECT_EQ(keys[2].FnKey.ModVk, 0xA2);
  EXPECT_EQ(keys[2].nFnInx, 3);
  EXPECT_EQ(keys[3].nFnInx, 47);
  // K5 fails to parse, so its key gets no slot and an error is raised. Entry 6 has no FN line at
  // all.
  EXPECT_EQ(keys[4].nFnInx, -1);
  EXPECT_EQ(keys[5].FnKey.FunID, 0x020000A0u);
  EXPECT_EQ(keys[5].FnKey.Modifiers, 0);
  EXPECT_EQ(l->TitleOf("Data parse error!"), "Error");
  EXPECT_EQ(keys[6].nFnInx, -1);
}

TEST(FnTable, AtMost64LinesAndNoFreeSlotLeft) {
  std::string cfg = "[FN]\n";
  // Seventy identical FN lines are given, but only the first 64 are read. The FN slots run from 0
  // to 47, so key 48 onward can get no index, and the log records that.
  for (int n = 1; n <= 70; ++n) cfg += "K" + std::to_string(n) + "=3,26,0\n";
  test::LogCapture log;
  auto l = LoadKeyboard(cfg);
  const auto& keys = l->d.Kb.g_defKEY;
  // Every key position after the 64th line gives the warning.
  EXPECT_EQ(l->Count("k>=64"), kMaxKbKeys - 64);
  EXPECT_EQ(l->TitleOf("k>=64"), "Warning");
  EXPECT_EQ(keys[47].nFnInx, 47);
  EXPECT_EQ(keys[48].nFnInx, -1);
  EXPECT_EQ(keys[63].FnKey.FunID, 0x03000026u);
  EXPECT_EQ(keys[64].FnKey.FunID, 0u);
  EXPECT_TRUE(log.Contains("ERROR: Get wrong index for g_defKEY[48]"));
}

TEST(FnTable, OnlyForTheFirstFamilyAndGesturesOnlyWhenShown) {
  const std::string cfg = "[KB]\nShowGest=1\n[FN]\nK1=3,26,0,5\n[GEST]\nK1=2,A4,0,3\nK3=8,A8,0,4\nK4=1,2\nK10=9,2,77,9\n";
  // With nKbFw 21 set by hand, LoadKeyboardKeyTables leaves the FN table unread. The key keeps its
  // value-initialised 0 rather than the 5 from the FN line.
  auto other = std::make_unique<test::Loaded>();
  other->gVar.nKbFw = 21;
  LoadKeyboardKeyTables(IniFile::ParseText(cfg), other->gVar, other->prompts, other->d.Kb);
  EXPECT_EQ(other->d.Kb.g_defKEY[0].nFnInx, 0);  // untouched

  // Unlike KBKEY, the GEST list goes on past the missing K2: K3 fills entry 2 and K10 fills entry
  // 9. K4 has too few numbers, so it parses to nothing and shows the error.
  auto l = LoadKeyboard(cfg);
  const auto& g = l->d.Kb.gestures;
  EXPECT_EQ(l->d.Kb.g_defKEY[0].nFnInx, 5);
  EXPECT_EQ(g[0].Modifiers, kModLAlt);
  EXPECT_EQ(g[0].nMatrixInx, 3);
  EXPECT_EQ(g[2].FunID, 0x080000A8u);
  EXPECT_EQ(g[3].FunID, 0u);
  EXPECT_EQ(g[9].Param, 0x77u);
  EXPECT_TRUE(l->Shown("Data parse error!"));

  // Without ShowGest the GEST section is skipped entirely.
  auto hidden = LoadKeyboard("[KB]\n[GEST]\nK1=2,A4,0,3\n");
  EXPECT_EQ(hidden->d.Kb.gestures[0].FunID, 0u);
}

TEST(PadDescription, PointsAndDefaults) {
  test::RecordingPrompts prompts;
  PadDescription pad;
  // ptPadDlg and ptEft1 have the wrong number count, so each keeps its default and adds one "Wrong
  // POINT num". ptEft2 has two numbers and is kept. LedParam is read as hex, so A becomes 10.
  ReadPadDescription(IniFile::ParseText("[PAD]\nVID=1\nptPadDlg=5\nptEft1=1,2,3\nptEft2=9,8\nLedParam=1,A,3\n"),
                     prompts, pad);
  EXPECT_EQ(pad.VID, 1);
  EXPECT_EQ(pad.ptPadDlg, (Point{360, 100}));
  EXPECT_EQ(pad.ptEft1, (Point{23, 47}));
  EXPECT_EQ(pad.ptEft2, (Point{9, 8}));
  EXPECT_EQ(pad.LedParam, (std::vector<std::uint32_t>{1, 10, 3}));
  EXPECT_EQ(pad.EftGridW, 16);
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Wrong POINT num", "Wrong POINT num"}));
}

}  // namespace
}  // namespace nimbrel
