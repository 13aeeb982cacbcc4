// Profile files (.bkm): export with the macros the keys use, import with new
// ids and the macros written into the profile's folders, and every refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "model/exchange_fixtures.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

struct ProfileExchange : ::testing::Test, ExchangeFixture {
  // Exports the current profile to files/<name>.bkm.
  fs::path Export(const std::string& name) {
    const fs::path out = files / (name + ".bkm");
    prompts.file_answers = {out};
    ExchangeContext ctx = Context();
    EXPECT_EQ(ExportProfile(ctx), ExchangeResult::kDone);
    return out;
  }
  ExchangeResult Import(const fs::path& file) {
    prompts.file_answers = {file};
    ExchangeContext ctx = Context();
    return ImportProfile(ctx);
  }
  // At most sizeof(image) bytes are copied, so a file of the wrong size still gives an image while
  // the expectation reports its size.
  ProfileFileImage ImageOf(const fs::path& file) {
    const auto bytes = FileBytes(file);
    EXPECT_EQ(bytes.size(), sizeof(ProfileFileImage));
    ProfileFileImage image;
    std::memcpy(static_cast<void*>(&image), bytes.data(), std::min(bytes.size(), sizeof image));
    return image;
  }
};

// m1 is used in two modes but fills one slot, so the file has three slots: m1, b1 and then the
// keyboard's m2.
TEST_F(ProfileExchange, RoundTripGivesEveryKeyItsNewMacro) {
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro m1 = AddMacro("Combo");
  const StMacro m2 = AddMacro("Typing");
  const StMacro b1 = AddMacro("Spray", MacroKind::kBullet);
  auto& modes = pro.Mouse().mode;
  modes[0].keys[0][0] = MacroKey(m1);
  modes[1].keys[2][3] = MacroKey(m1);  // the same macro in another mode: one slot
  modes[0].keys[0][2] = MacroKey(b1, kKindBullet);
  pro.Keyboard().keys[5] = MacroKey(m2);
  const fs::path file = Export("Work");

  const ProfileFileImage image = ImageOf(file);
  // The record part of the file is the profile's bytes unchanged, old macro ids included.
  EXPECT_EQ(std::memcmp(&image.record, &pro, sizeof pro), 0);
  std::vector<std::pair<std::uint32_t, int>> slots;  // id, kind byte
  for (const MacroSlot& slot : image.slots) {
    // The first all-zero slot ends the list.
    if (std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; })) break;
    const auto m = DecodeMacro(slot);
    ASSERT_TRUE(m);
    slots.emplace_back(m->MacroID, m->Buffer_ID);
  }
  const std::vector<std::pair<std::uint32_t, int>> want = {
      {m1.MacroID, 5}, {b1.MacroID, 12}, {m2.MacroID, 5}};
  EXPECT_EQ(slots, want);

  // Imported under another name on a "second computer".
  ExchangeFixture other;
  other.AddCurrent("Default");
  const fs::path copy = other.files / "Game.bkm";
  fs::copy_file(file, copy);
  other.prompts.file_answers = {copy};
  ExchangeContext ctx = other.Context();
  ASSERT_EQ(ImportProfile(ctx), ExchangeResult::kDone);
  ProfileRecord* got = other.store->Current();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Name(), "Game");
  EXPECT_NE(got->id, pro.id);
  const KeyInfo& k1 = got->Mouse().mode[0].keys[0][0];
  const KeyInfo& k2 = got->Mouse().mode[1].keys[2][3];
  const KeyInfo& kb = got->Keyboard().keys[5];
  const KeyInfo& kbul = got->Mouse().mode[0].keys[0][2];
  // The two keys that named m1 still share one macro after import.
  EXPECT_EQ(k1.MacroID, k2.MacroID);
  const StMacro* n1 = other.library.macros.FindMacro(k1.MacroID);
  const StMacro* n2 = other.library.macros.FindMacro(kb.MacroID);
  const StMacro* nb = other.library.bullets.FindMacro(kbul.MacroID);
  ASSERT_TRUE(n1 && n2 && nb) << (n1 != nullptr) << (n2 != nullptr) << (nb != nullptr) << " " << k1.MacroID << " "
                               << kb.MacroID << " " << kbul.MacroID << " " << other.library.macros.Count()
                               << other.library.bullets.Count();
  EXPECT_EQ(n1->Name(), "Combo");
  EXPECT_EQ(n2->Name(), "Typing");
  EXPECT_EQ(nb->Name(), "Spray");
  EXPECT_EQ(n1->Buffer_ID, 0);
  // With groups on (the fixture's nMacroDir 1), each macro goes into a folder named after the
  // imported profile. Macros use .mcf in the macro folder and bullets use .mcb in the bullet
  // folder.
  EXPECT_EQ(FilesUnder(other.library.macro_dir), (std::vector<std::string>{"Game/Combo.mcf", "Game/Typing.mcf"}));
  EXPECT_EQ(FilesUnder(other.library.bullet_dir), (std::vector<std::string>{"Game/Spray.mcb"}));
  // The file holds the record under its new id.
  const auto written = DecodeMacro(FileBytes(other.library.macro_dir / "Game" / "Combo.mcf"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->MacroID, k1.MacroID);
  // The store was saved with the new profile current.
  const std::uint32_t got_id = got->id;
  CProList& reopened = other.Reopen();
  EXPECT_EQ(reopened.LoadProStore(), 2);
  EXPECT_EQ(reopened.ReadCurId(), got_id);
}

// Macro n goes to mode n / 10, key set (n % 10) / 5 and key n % 5. For example, n = 13 is mode 1,
// key set 0, key 3. Slots are filled in key order, so only the first kProfileFileSlots ids fit and
// the rest are not in the file.
TEST_F(ProfileExchange, TwentyFiveMacrosFillTwentySlotsInKeyOrder) {
  ProfileRecord& pro = AddCurrent("Many");
  std::vector<std::uint32_t> ids;
  for (int n = 0; n < 25; ++n) {
    const StMacro& m = AddMacro("M" + std::to_string(n));
    ids.push_back(m.MacroID);
    pro.Mouse().mode[n / 10].keys[(n % 10) / 5][n % 5] = MacroKey(m);
  }
  const ProfileFileImage image = ImageOf(Export("Many"));
  for (int s = 0; s < kProfileFileSlots; ++s) {
    const auto m = DecodeMacro(image.slots[s]);
    ASSERT_TRUE(m) << s;
    EXPECT_EQ(m->MacroID, ids[s]);
  }
}

TEST_F(ProfileExchange, AnsweringNoGivesTheKeysTheirDefaultAndStillWritesTheFile) {
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro m = AddMacro("Combo");
  pro.Mouse().mode[2].keys[0][4] = MacroKey(m);
  const fs::path file = Export("Game");
  // The macro exists already in the folder of the profile to come.
  const fs::path existing = library.macro_dir / "Game" / "Combo.mcf";
  WriteEncoded(existing, SampleMacro(0x111111, "Combo"));
  // Answering no gives the key its default FunID and matrix index 5, which is the fixture's i + 1
  // for key 4. The existing file is still rewritten, so its id is no longer 0x111111.
  prompts.yes_answers = {false};
  ASSERT_EQ(Import(file), ExchangeResult::kDone);
  // The two file dialogs, then the one question.
  EXPECT_EQ(prompts.questions, (std::vector<std::string>{"", "", "The macro  Combo,  exists. Replace it?"}));
  const KeyInfo& key = store->Current()->Mouse().mode[2].keys[0][4];
  EXPECT_EQ(key.FunID, desc.g_defMsKey[2][4].FunID);
  EXPECT_EQ(key.nMatrixInx, 5);
  const auto written = DecodeMacro(FileBytes(existing));
  ASSERT_TRUE(written);
  EXPECT_NE(written->MacroID, 0x111111u);
}

// A bullet on the last user key survives the import. A bullet on the first key above the user
// keys, and the gun preset one key higher, are replaced with their default keys.
TEST_F(ProfileExchange, BulletsAndTheGunLeaveKeysAboveTheUserKeys) {
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro b = AddMacro("Spray", MacroKind::kBullet);
  const int user_keys = desc.nUIKeyNum();
  pro.Mouse().mode[0].keys[0][user_keys - 1] = MacroKey(b, kKindBullet);
  pro.Mouse().mode[0].keys[0][user_keys] = MacroKey(b, kKindBullet);
  pro.Mouse().mode[1].keys[0][user_keys + 1].FunID = MakeFunID(kKindSpecial, kIdGunPreset);
  ASSERT_EQ(Import(Export("Gun")), ExchangeResult::kDone);
  const auto& got = store->Current()->Mouse().mode;
  EXPECT_EQ(got[0].keys[0][user_keys - 1].kind(), kKindBullet);
  EXPECT_EQ(got[0].keys[0][user_keys].FunID, desc.g_defMsKey[0][user_keys].FunID);
  EXPECT_EQ(got[1].keys[0][user_keys + 1].FunID, desc.g_defMsKey[1][user_keys + 1].FunID);
}

TEST_F(ProfileExchange, NamesInsideTheFileNeverLeaveTheFolders) {
  ProfileRecord& pro = AddCurrent("Work");
  StMacro& evil = AddMacro("x");
  evil.SetName("../../../outside");
  StMacro& dots = AddMacro("y");
  dots.SetName("..");
  pro.Mouse().mode[0].keys[0][0] = MacroKey(evil);
  pro.Mouse().mode[0].keys[0][1] = MacroKey(dots);
  LogCapture log;
  ASSERT_EQ(Import(Export("Safe")), ExchangeResult::kDone);
  // pro.dct, curid.dct and both macros: the one named ".." under a name
  // made from its id, said so.
  EXPECT_EQ(FilesUnder(data.path()).size(), 4u);
  const std::vector<std::string> files_written = FilesUnder(library.macro_dir);
  ASSERT_EQ(files_written.size(), 2u);
  // Each macro file is exactly one folder level deep, inside Safe.
  for (const std::string& f : files_written) {
    EXPECT_EQ(f.rfind("Safe/", 0), 0u) << f;
    EXPECT_EQ(std::count(f.begin(), f.end(), '/'), 1) << f;
  }
  // In sorted order, the first file is the one with the made name.
  EXPECT_EQ(files_written[0].rfind("Safe/Imported ", 0), 0u) << files_written[0];
  EXPECT_TRUE(log.Contains("has no usable name"));
  ASSERT_FALSE(prompts.texts().empty());
  EXPECT_NE(prompts.texts().back().find("imported as \"Imported "), std::string::npos);
  // Both keys still point at macros of the list.
  const auto& keys = store->Current()->Mouse().mode[0].keys[0];
  EXPECT_NE(library.macros.FindMacro(keys[0].MacroID), nullptr);
  EXPECT_NE(library.macros.FindMacro(keys[1].MacroID), nullptr);
}

// A slot whose name runs to the end of its field is still the macro its key
// names: imported under a name made from its id, said so.
TEST_F(ProfileExchange, ASlotNameWithoutTerminatorGetsAMadeName) {
  // Combo is the only slot, so removing the terminator at the start of the slots affects it alone.
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro m = AddMacro("Combo");
  pro.Mouse().mode[0].keys[0][2] = MacroKey(m);
  const fs::path file = Export("Loose");
  UnterminateSlotName(file, offsetof(ProfileFileImage, slots));
  ASSERT_EQ(Import(file), ExchangeResult::kDone);
  const std::vector<std::string> written = FilesUnder(library.macro_dir);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].rfind("Loose/Imported ", 0), 0u) << written[0];
  ASSERT_FALSE(prompts.texts().empty());
  EXPECT_NE(prompts.texts().back().find("imported as \"Imported "), std::string::npos);
  const StMacro* got = library.macros.FindMacro(store->Current()->Mouse().mode[0].keys[0][2].MacroID);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Name().rfind("Imported ", 0), 0u);
  // The made name replaces only the name; the events are imported as they were.
  EXPECT_EQ(got->events[0].code, m.events[0].code);
}

// Two slots of one name get a file each, and without groups (MacroDir 0)
// they go where the lists are read from: after a new start every key finds
// its macro.
TEST_F(ProfileExchange, SlotsOfOneNameGetTheirOwnFilesWhereTheListsAreRead) {
  // nMacroDir 0 overrides the fixture's groups, so macro files go straight into the top macro
  // folder.
  gVar.nMacroDir = 0;
  ProfileRecord& pro = AddCurrent("Work");
  StMacro& a = AddMacro("Same");
  StMacro& b = AddMacro("same");
  pro.Mouse().mode[0].keys[0][0] = MacroKey(a);
  pro.Mouse().mode[0].keys[0][1] = MacroKey(b);
  ASSERT_EQ(Import(Export("Twin")), ExchangeResult::kDone);
  // The second name is written as "same 2.mcf", so a name that differs only in case counts as
  // already taken.
  EXPECT_EQ(FilesUnder(library.macro_dir), (std::vector<std::string>{"Same.mcf", "same 2.mcf"}));
  const auto keys = store->Current()->Mouse().mode[0].keys[0];
  EXPECT_NE(keys[0].MacroID, keys[1].MacroID);
  // A library freshly loaded from disk acts as a new start.
  MacroLibrary again;
  LoadMacroLibrary(again, gVar, data.path(), exe.path());
  EXPECT_NE(again.macros.FindMacro(keys[0].MacroID), nullptr);
  EXPECT_NE(again.macros.FindMacro(keys[1].MacroID), nullptr);
}

TEST_F(ProfileExchange, NameUsedAndFullListAreRefused) {
  AddCurrent("GAME");
  const fs::path file = Export("Game");
  // Game.bkm is refused while GAME exists, so profile names are compared without regard to case.
  EXPECT_EQ(Import(file), ExchangeResult::kRefused);
  EXPECT_EQ(prompts.texts().back(), "That name is used already.");
  // The loop starts at 1 because GAME is already the first profile, so the store ends at
  // kMaxProfiles.
  for (int n = 1; n < kMaxProfiles; ++n) AddCurrent("P" + std::to_string(n));
  fs::copy_file(file, files / "Other.bkm");
  EXPECT_EQ(Import(files / "Other.bkm"), ExchangeResult::kRefused);
  EXPECT_EQ(prompts.texts().back(), "Twelve profiles at most.");
  EXPECT_EQ(store->Count(), kMaxProfiles);
}

TEST_F(ProfileExchange, ExportToAFolderThatCannotBeWritten) {
  AddCurrent("Work");
  // The folder of the chosen path does not exist, so the export fails.
  prompts.file_answers = {files / "missing" / "folder" / "Work.bkm"};
  ExchangeContext ctx = Context();
  EXPECT_EQ(ExportProfile(ctx), ExchangeResult::kRefused);
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Create profile failed."}));
}

// Bad files: the message, and neither the list, the store nor the folders
// change.
TEST_F(ProfileExchange, BadFilesAreRefusedWithTheirMessage) {
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro m = AddMacro("Combo");
  pro.Mouse().mode[0].keys[0][0] = MacroKey(m);
  const auto good = FileBytes(Export("Good"));
  ASSERT_EQ(store->SaveProStore(), 1);
  const auto store_before = FileBytes(ProPath());

  // with copies the good bytes and applies one change to the copy.
  auto with = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  std::mt19937 rng(7);
  std::vector<std::uint8_t> random(good.size());
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  // Offsets into the file: the record's name and sound path, and the start of the slots right
  // after the record. The name field is 40 bytes and the sound path field is 520 bytes, and both
  // are filled with 'A' below.
  const std::size_t name_at = 532, sound_at = 12, slots_at = sizeof(ProfileRecord);
  // A copy of the macro with Mid 9 fills the first slot for the other-family case.
  StMacro foreign = m;
  foreign.Mid = 9;
  const auto foreign_slot = EncodeMacro(foreign);

  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // Any size other than the image's, including the store's own size, fails the check. Right-sized
  // files with bad contents are not valid. A slot of another family makes the profile unsupported.
  const std::vector<Case> cases = {
      {"empty", {}, "Check profile failed."},
      {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "Check profile failed."},
      {"one byte long", with([](auto& b) { b.push_back(0); }), "Check profile failed."},
      {"the store's size", std::vector<std::uint8_t>(kProStoreSize, 0), "Check profile failed."},
      {"zero-filled", std::vector<std::uint8_t>(good.size(), 0), "This is not a valid profile"},
      {"random", random, "This is not a valid profile"},
      {"wrong magic", with([](auto& b) { b[4] ^= 1; }), "This is not a valid profile"},
      {"id 0", with([](auto& b) { std::fill(b.begin() + 8, b.begin() + 12, 0); }), "This is not a valid profile"},
      {"name without terminator",
       with([&](auto& b) { std::fill(b.begin() + name_at, b.begin() + name_at + 40, 'A'); }),
       "This is not a valid profile"},
      {"sound path without terminator",
       with([&](auto& b) { std::fill(b.begin() + sound_at, b.begin() + sound_at + 520, 'A'); }),
       "This is not a valid profile"},
      {"macro of another family",
       with([&](auto& b) { std::copy(foreign_slot.begin(), foreign_slot.end(), b.begin() + slots_at); }),
       "This profile is unsupported."},
  };
  // After every refusal the store still has one profile, the list one macro, the saved store is
  // unchanged and no macro file exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    prompts.Clear();
    const fs::path file = files / "Bad.bkm";
    PutBytes(file, c.bytes);
    EXPECT_EQ(Import(file), ExchangeResult::kRefused);
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(store->Count(), 1);
    EXPECT_EQ(library.macros.Count(), 1u);
    EXPECT_EQ(FileBytes(ProPath()), store_before);
    EXPECT_TRUE(FilesUnder(library.macro_dir).empty());
  }
  prompts.Clear();
  EXPECT_EQ(Import(files / "Missing.bkm"), ExchangeResult::kRefused);
  // A path that does not exist gives the open message.
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Open profile failed"}));
}

// Random bytes in every slot after the record: the profile is imported under the file's name, no
// slot gives a macro, and the library keeps only Combo.
TEST_F(ProfileExchange, GarbageSlotsAreEmptySlots) {
  ProfileRecord& pro = AddCurrent("Work");
  pro.Mouse().mode[0].keys[0][0] = MacroKey(AddMacro("Combo"));
  auto bytes = FileBytes(Export("Junk"));
  std::mt19937 rng(3);
  for (std::size_t i = sizeof(ProfileRecord); i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(rng());
  PutBytes(files / "Junk.bkm", bytes);
  ASSERT_EQ(Import(files / "Junk.bkm"), ExchangeResult::kDone);
  EXPECT_EQ(store->Current()->Name(), "Junk");
  EXPECT_EQ(library.macros.Count(), 1u);
  EXPECT_TRUE(FilesUnder(library.macro_dir).empty());
}

}  // namespace
}  // namespace nimbrel::test
