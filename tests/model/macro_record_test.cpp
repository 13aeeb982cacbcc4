/*
 * Pins the stored macro record and its helpers. This covers how names are cut, terminated and
 * stored as UTF-16LE, and where the event walk ends. It also covers which mouse events a mask
 * allows, how names become file names or editor names, and how ids are made from the time of day.
 * MacroList is covered too: adding, finding by id or name, removing, and refusing once full.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "model/macro_list.h"
#include "model/macro_record.h"
#include "model/time_id.h"
#include "model/macro_test_util.h"

namespace nimbrel {
namespace {

using test::CountingPacer;
using test::SampleMacro;
using test::ScriptClock;

TEST(MacroRecord, NameIsCutTo39CharactersAndTerminated) {
  StMacro m = ZeroMacro();
  EXPECT_TRUE(m.SetName("Combo"));
  EXPECT_EQ(m.Name(), "Combo");
  // SetName reports false when it had to cut, and it keeps 39 units so a terminator still fits.
  EXPECT_FALSE(m.SetName(std::string(50, 'x')));
  EXPECT_EQ(m.Name(), std::string(39, 'x'));
  EXPECT_TRUE(m.NameTerminated());
  // Filling every name unit leaves no terminator, and the record then counts as invalid.
  for (auto& u : m.name) u = 0x41;
  EXPECT_FALSE(m.NameTerminated());
  EXPECT_FALSE(IsValidMacro(m));
}

TEST(MacroRecord, NameBytesAreUtf16LittleEndian) {
  StMacro m = ZeroMacro();
  m.SetName("\xC3\xA9t");  // é t
  // The name begins at byte 20 of the record. A character below 256 is stored as its code then
  // 0x00.
  EXPECT_EQ(m.bytes()[20], 0xE9);
  EXPECT_EQ(m.bytes()[21], 0x00);
  EXPECT_EQ(m.bytes()[22], 't');
  EXPECT_EQ(m.Name(), "\xC3\xA9t");
}

TEST(MacroRecord, EventWalkStopsAtTerminatorAndAtTheKindLimit) {
  StMacro m = SampleMacro(1, "a", 5);
  EXPECT_EQ(CountEvents(m, MacroKind::kMacro), 5);
  // A delay alone keeps the list going; code and delay both 0 ends it.
  m.events[5].delay = 7;
  EXPECT_EQ(CountEvents(m, MacroKind::kMacro), 6);
  for (auto& e : m.events) {
    e.code = 0x41;
    e.delay = 0xFFFFFFFFu;
  }
  // All slots are filled, so only the limit ends the walk: 171 events for a macro, 170 for a
  // bullet.
  EXPECT_EQ(CountEvents(m, MacroKind::kMacro), 171);
  EXPECT_EQ(CountEvents(m, MacroKind::kBullet), 170);
}

TEST(MacroRecord, MouseEventMask) {
  StMacro m = SampleMacro(1, "a", 2);
  m.events[1].code = macro_code::kBack;
  // kBack is outside the pre-editor mask but inside 0x10.
  EXPECT_FALSE(HoldsOnlyAllowedMouseEvents(m, MouseEventMask::kBeforeEditor));
  EXPECT_TRUE(HoldsOnlyAllowedMouseEvents(m, 0x10));
  m.events[1].code = macro_code::kMiddle;
  EXPECT_TRUE(HoldsOnlyAllowedMouseEvents(m, MouseEventMask::kBeforeEditor));
  // Events after the terminator are not looked at.
  m.events[5].code = macro_code::kScrollDown;
  EXPECT_TRUE(HoldsOnlyAllowedMouseEvents(m, MouseEventMask::kBeforeEditor));

  MouseEventMask mask;
  // The mask starts at 0x07 and takes the wider set given when the editor opens.
  EXPECT_EQ(mask.Current(), 0x07u);
  mask.EditorOpened(0x7F);
  EXPECT_EQ(mask.Current(), 0x7Fu);
  // Codes 240 to 246 map to one bit each, from 0x01 up to 0x40. Code 247 has no bit.
  EXPECT_EQ(MouseEventBit(240), 0x01u);
  EXPECT_EQ(MouseEventBit(246), 0x40u);
  EXPECT_EQ(MouseEventBit(247), 0u);
}

// Path separators, control characters and reserved characters become '_'. Leading '$' and '.' are
// dropped, as are trailing dots and spaces. A name left empty, or one that is only dots, gives no
// file name.
TEST(MacroRecord, SafeFileNames) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"Combo", "Combo"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"..", std::nullopt},
      {".", std::nullopt},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\x01" "ab\x7f", "_ab_"},
      {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"$sys", "sys"},
      {".hidden", "hidden"},
      {"trail. ", "trail"},
      {"a.b", "a.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
  // Names are cut to 39 characters.
  EXPECT_EQ(SafeFileName(std::string(60, 'n'))->size(), 39u);
  // A cut never leaves half a surrogate pair.
  std::string emoji;
  // Each character here is 4 UTF-8 bytes and two UTF-16 units. Keeping 39 units would split the
  // 20th pair, so 19 characters remain, which is 76 bytes.
  for (int i = 0; i < 20; ++i) emoji += "\xF0\x9F\x98\x80";
  const auto cut = SafeFileName(emoji);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), 19u * 4u);
}

// The last dot and what follows it are dropped. A name with '+' or '-' is refused, and so is one
// that ends up empty.
TEST(MacroRecord, EditorNameRule) {
  EXPECT_EQ(EditorName("Test.old"), "Test");
  EXPECT_EQ(EditorName("a.b.c"), "a.b");
  EXPECT_EQ(EditorName("a+b"), std::nullopt);
  EXPECT_EQ(EditorName("x-y"), std::nullopt);
  EXPECT_EQ(EditorName(""), std::nullopt);
  EXPECT_EQ(EditorName(".old"), std::nullopt);
  EXPECT_EQ(EditorName("Fire 2"), "Fire 2");
}

TEST(MacroId, MadeFromTheTimeOfDayAfterWaiting20Ms) {
  // The hour goes from bit 20, the minute from bit 14 and the second from bit 8. The low byte is
  // the millisecond's low byte: 300 gives 44.
  EXPECT_EQ(TimeOfDayId({13, 5, 9, 300}), (13u << 20) | (5u << 14) | (9u << 8) | 44u);
  // 17 o'clock keeps only 17 mod 16 = 1, so the id is 1 << 20.
  EXPECT_EQ(TimeOfDayId({17, 0, 0, 0}), 1u << 20);  // hour mod 16
  CountingPacer pacer;
  ScriptClock clock;
  TimeIdMaker ids(pacer, clock);
  // Make waits 20 ms through the pacer before it reads the clock.
  EXPECT_EQ(ids.Make(), TimeOfDayId({13, 5, 9, 300}));
  EXPECT_EQ(pacer.waits, std::vector<int>{20});
}

TEST(MacroId, MadeAgainWhileZeroOrUsed) {
  CountingPacer pacer;
  // Millisecond 256 has a zero low byte, so the first id is 0 and is made again. The second equals
  // the id already in the list. The third is taken, after three waits.
  ScriptClock clock({{0, 0, 0, 256}, {13, 5, 9, 300}, {13, 5, 9, 301}});
  TimeIdMaker ids(pacer, clock);
  MacroList list;
  list.AddMacro(SampleMacro(TimeOfDayId({13, 5, 9, 300}), "used"));
  EXPECT_EQ(NewMacroId(ids, list), TimeOfDayId({13, 5, 9, 301}));
  EXPECT_EQ(pacer.waits.size(), 3u);
}

// The clock repeats one time on every read, yet 300 ids in a row stay nonzero, fit in 24 bits and
// are all different.
TEST(MacroId, AStoppedClockStillGivesDistinctIds) {
  CountingPacer pacer;
  ScriptClock clock;
  TimeIdMaker ids(pacer, clock);
  MacroList list;
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 300; ++i) {
    StMacro m = InitMacro("m" + std::to_string(i), ids, list);
    ASSERT_NE(m.MacroID.get(), 0u);
    ASSERT_LE(m.MacroID.get(), 0xFFFFFFu);
    ASSERT_TRUE(seen.insert(m.MacroID.get()).second);
    list.AddMacro(m);
  }
}

// InitMacro gives a valid, empty record with an auto delay of 1 and a repeat count of 1. It is not
// added to the list.
TEST(MacroList, InitAddFindRemoveAndTheLimit) {
  CountingPacer pacer;
  ScriptClock clock;
  TimeIdMaker ids(pacer, clock);
  MacroList list;
  const StMacro m = InitMacro("Combo", ids, list);
  EXPECT_EQ(m.magic.get(), kMacroMagic);
  EXPECT_EQ(m.flags.get(), 0u);
  EXPECT_EQ(m.auto_delay.get(), 1u);
  EXPECT_EQ(m.loop_mode.get(), 0u);
  EXPECT_EQ(m.Buffer_ID, 0);
  EXPECT_EQ(m.repeat_count.get(), 1);
  EXPECT_EQ(CountEvents(m, MacroKind::kMacro), 0);
  EXPECT_TRUE(IsValidMacro(m));

  StMacro* added = list.AddMacro(m);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(list.FindMacro(m.MacroID), added);
  // Lookup by name ignores case.
  EXPECT_EQ(list.FindMacroByName("COMBO"), added);
  EXPECT_TRUE(list.RemoveMacro(m.MacroID));
  EXPECT_FALSE(list.RemoveMacro(m.MacroID));
  EXPECT_EQ(list.FindMacro(m.MacroID), nullptr);

  // The list takes exactly kMaxMacros records and then returns nullptr for any more.
  for (std::uint32_t i = 1; i <= kMaxMacros; ++i) ASSERT_NE(list.AddMacro(SampleMacro(i, "x")), nullptr);
  EXPECT_TRUE(list.Full());
  EXPECT_EQ(list.AddMacro(SampleMacro(5000, "x")), nullptr);
  EXPECT_EQ(list.Count(), kMaxMacros);
  // Records keep their address while the list grows.
  EXPECT_EQ(list.FindMacro(1)->MacroID.get(), 1u);
}

}  // namespace
}  // namespace nimbrel
