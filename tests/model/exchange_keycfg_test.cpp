// Key-configuration files (.kyg and keycfg.kyg): export with one macro copy
// per key, import into the OrgMac folder and the default keys, the start-up
// read, and every refusal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>

#include "model/exchange_fixtures.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

// Export and Import queue one path in prompts.file_answers, which the file dialog inside the
// exchange call takes. Each helper builds a fresh context, so a change made to gVar or desc
// between calls is seen.
struct KeyCfgExchange : ::testing::Test, ExchangeFixture {
  fs::path Export(const std::string& name) {
    const fs::path out = files / name;
    prompts.file_answers = {out};
    ExchangeContext ctx = Context();
    EXPECT_EQ(ExportKeyCfg(ctx), ExchangeResult::kDone);
    return out;
  }
  ExchangeResult Import(const fs::path& file, bool mouse_selected = true) {
    prompts.file_answers = {file};
    ExchangeContext ctx = Context();
    return ImportKeyCfg(ctx, mouse_selected);
  }
  // The file is checked with CheckKeyCfgFile. On failure the expectation prints the check message
  // and a zeroed image is returned, so the test continues.
  KeyCfgImage ImageOf(const fs::path& file) {
    const auto check = CheckKeyCfgFile(FileBytes(file));
    EXPECT_TRUE(check.image) << check.message;
    return check.image.value_or(KeyCfgImage{});
  }
};

// Key set 0 of modes 0, 1 and 2 holds three macro keys, two of them naming the same macro. The key
// in key set 1 is left out, so three slots result.
TEST_F(KeyCfgExchange, ExportGivesEachKeyItsOwnCopy) {
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro m = AddMacro("Combo");
  const StMacro b = AddMacro("Spray", MacroKind::kBullet);
  pro.Mouse().mode[0].keys[0][1] = MacroKey(m);
  pro.Mouse().mode[2].keys[0][3] = MacroKey(m);
  pro.Mouse().mode[1].keys[0][2] = MacroKey(b, kKindBullet);
  pro.Mouse().mode[1].keys[1][2] = MacroKey(m);  // key set 1 is not exported
  const KeyCfgImage image = ImageOf(Export("keycfg.kyg"));
  // The export is exactly 27748 bytes, the fixed image size that the later size tests also use.
  EXPECT_EQ(FileBytes(files / "keycfg.kyg").size(), 27748u);

  const std::vector<KindedMacro> got = KeyCfgMacros(image);
  ASSERT_EQ(got.size(), 3u);
  // In the order of the tables: mode 0, 1, 2.
  EXPECT_EQ(got[0].kind, kKindMacro);
  EXPECT_EQ(got[1].kind, kKindBullet);
  EXPECT_EQ(got[2].kind, kKindMacro);
  EXPECT_EQ(got[0].record.Name(), "Combo");
  // Every key gets a copy with a fresh id, different from the other copies and from the library
  // macro, even when two keys name the same macro.
  EXPECT_NE(got[0].record.MacroID, got[2].record.MacroID);
  EXPECT_NE(got[0].record.MacroID, m.MacroID);
  EXPECT_EQ(image.tables[0][1].MacroID, got[0].record.MacroID);
  EXPECT_EQ(image.tables[1][2].MacroID, got[1].record.MacroID);
  EXPECT_EQ(image.tables[2][3].MacroID, got[2].record.MacroID);
  // The profile itself keeps its ids.
  EXPECT_EQ(store->Current()->Mouse().mode[0].keys[0][1].MacroID, m.MacroID);
}

TEST_F(KeyCfgExchange, ImportInstallsTheConfiguration) {
  ProfileRecord& pro = AddCurrent("Work");
  const StMacro m = AddMacro("Combo");
  pro.Mouse().mode[0].keys[0][1] = MacroKey(m);
  pro.Mouse().mode[2].keys[0][3] = MacroKey(m);
  pro.Mouse().mode[1].keys[0][5].FunID = MakeFunID(kKindMedia, 40);
  const fs::path file = Export("mine.kyg");
  const KeyCfgImage image = ImageOf(file);

  // A second fixture acts as another installation, with its own folders, store and library.
  ExchangeFixture other;
  other.AddCurrent("Default");
  other.prompts.file_answers = {file};
  ExchangeContext ctx = other.Context();
  ASSERT_EQ(ImportKeyCfg(ctx, true), ExchangeResult::kDone);
  // Both copies have a file of their own, so both come back at the next start.
  const fs::path orgmac = OrgMacFolderPath(other.data.path());
  // Each of the two copies of Combo is written to a file of its own.
  EXPECT_EQ(FilesUnder(orgmac).size(), 2u);
  MacroList macros, bullets;
  // LoadOrgMacFolder returns how many macros it loaded. Both land in the macro list, and a loaded
  // macro has Buffer_ID 0.
  EXPECT_EQ(LoadOrgMacFolder(orgmac, macros, bullets), 2);
  EXPECT_NE(macros.FindMacro(image.tables[0][1].MacroID), nullptr);
  EXPECT_NE(macros.FindMacro(image.tables[2][3].MacroID), nullptr);
  EXPECT_EQ(macros.FindMacro(image.tables[0][1].MacroID)->Buffer_ID, 0);
  EXPECT_EQ(other.library.macros.Count(), 2u);
  // keycfg.kyg is the file's image, and the default keys are its tables.
  EXPECT_EQ(FileBytes(other.data / "keycfg.kyg"), FileBytes(file));
  EXPECT_EQ(other.desc.g_defMsKey[1][5].FunID, MakeFunID(kKindMedia, 40));
  const auto read = ReadKeyCfg(other.data.path());
  ASSERT_TRUE(read);
  // Reading the installed file gives back exactly the image that was checked before the import.
  EXPECT_EQ(std::memcmp(&*read, &image, sizeof image), 0);
  // The rebuild callback runs once per successful import.
  EXPECT_EQ(other.rebuilt, 1);
  // The store reloads with its single profile, because a key configuration adds no profile.
  EXPECT_EQ(other.Reopen().LoadProStore(), 1);
}

// Slots without a usable name (no terminator, "..") are written under a
// name made from their id, said so, and their keys find them after a new start.
TEST_F(KeyCfgExchange, SlotsWithoutAUsableNameGetAMadeName) {
  // Two slots with unusable names. The first slot in table order is Combo (mode 0), whose
  // terminator is removed below; the second is the macro named "..". So both get a made name, a
  // file under that name and a message.
  ProfileRecord& pro = AddCurrent("Work");
  StMacro& dots = AddMacro("x");
  dots.SetName("..");
  pro.Mouse().mode[0].keys[0][1] = MacroKey(AddMacro("Combo"));
  pro.Mouse().mode[1].keys[0][2] = MacroKey(dots);
  const fs::path file = Export("loose.kyg");
  UnterminateSlotName(file, offsetof(KeyCfgImage, slots));
  const KeyCfgImage image = ImageOf(file);
  ASSERT_EQ(KeyCfgMacros(image).size(), 2u);
  ASSERT_EQ(Import(file), ExchangeResult::kDone);
  const fs::path orgmac = OrgMacFolderPath(data.path());
  const std::vector<std::string> written = FilesUnder(orgmac);
  ASSERT_EQ(written.size(), 2u);
  // An rfind at position 0 tests for a prefix.
  for (const std::string& f : written) EXPECT_EQ(f.rfind("Imported ", 0), 0u) << f;
  const std::vector<std::string> said = prompts.texts();
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& t) { return t.find("imported as \"Imported ") != std::string::npos; }),
            2);
  MacroList macros, bullets;
  EXPECT_EQ(LoadOrgMacFolder(orgmac, macros, bullets), 2);
  EXPECT_NE(macros.FindMacro(image.tables[0][1].MacroID), nullptr);
  EXPECT_NE(macros.FindMacro(image.tables[1][2].MacroID), nullptr);
}

TEST_F(KeyCfgExchange, OnlyTheMouseTakesAConfiguration) {
  AddCurrent("Work");
  const fs::path file = Export("keycfg.kyg");
  prompts.file_answers = {file};
  ExchangeContext ctx = Context();
  // Without the mouse selected, the import cancels before any dialog. The queued path stays unused
  // and nothing is written.
  EXPECT_EQ(ImportKeyCfg(ctx, false), ExchangeResult::kCancelled);
  EXPECT_EQ(prompts.file_answers.size(), 1u);  // no dialog was offered
  EXPECT_FALSE(fs::exists(data / "keycfg.kyg"));
}

TEST_F(KeyCfgExchange, BadFilesAreRefusedWithTheirMessage) {
  AddCurrent("Work");
  const auto good = FileBytes(Export("good.kyg"));
  // The store is saved so its bytes can be compared after each refused import.
  ASSERT_EQ(store->SaveProStore(), 1);
  const auto store_before = FileBytes(ProPath());
  const KeyInfo default_before = desc.g_defMsKey[0][0];
  std::mt19937 rng(5);
  std::vector<std::uint8_t> random(good.size());
  for (auto& b : random) b = static_cast<std::uint8_t>(rng());
  random[0] = 0;

  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // Anything shorter than the image, down to empty or the magic alone, fails the read. Files of
  // full length or longer with zeros, random bytes or a changed magic byte fail validation.
  const std::vector<Case> cases = {
      {"empty", {}, "Read keycfg failed."},
      {"magic only", std::vector<std::uint8_t>(good.begin(), good.begin() + 4), "Read keycfg failed."},
      {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "Read keycfg failed."},
      {"zero-filled", std::vector<std::uint8_t>(good.size(), 0), "This is not a valid keycfg"},
      {"random", random, "This is not a valid keycfg"},
      {"wrong magic", [&] { auto b = good; b[3] ^= 0x80; return b; }(), "This is not a valid keycfg"},
      {"longer, wrong magic", [&] { auto b = good; b[3] ^= 0x80; b.push_back(1); return b; }(),
       "This is not a valid keycfg"},
  };
  // After every refusal there is no keycfg.kyg and no OrgMac file, the store bytes are unchanged
  // and the default key is untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    prompts.Clear();
    PutBytes(files / "bad.kyg", c.bytes);
    EXPECT_EQ(Import(files / "bad.kyg"), ExchangeResult::kRefused);
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{c.message}));
    EXPECT_FALSE(fs::exists(data / "keycfg.kyg"));
    EXPECT_TRUE(FilesUnder(OrgMacFolderPath(data.path())).empty());
    EXPECT_EQ(FileBytes(ProPath()), store_before);
    EXPECT_EQ(desc.g_defMsKey[0][0].FunID, default_before.FunID);
  }
  prompts.Clear();
  // A missing path gets the open message, not the read message given for a short file.
  EXPECT_EQ(Import(files / "missing.kyg"), ExchangeResult::kRefused);
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Open keycfg failed"}));
}

// A longer file: its first 27748 bytes are the configuration.
TEST_F(KeyCfgExchange, ALongerFileIsReadToItsImagesEnd) {
  AddCurrent("Work");
  auto bytes = FileBytes(Export("good.kyg"));
  // The export is exactly the image size. The 100 bytes of 0xAB appended after it are ignored
  // without a message, and only the image part is installed.
  ASSERT_EQ(bytes.size(), sizeof(KeyCfgImage));
  const std::vector<std::uint8_t> image = bytes;
  bytes.resize(bytes.size() + 100, 0xAB);
  PutBytes(files / "long.kyg", bytes);
  prompts.Clear();
  EXPECT_EQ(Import(files / "long.kyg"), ExchangeResult::kDone);
  EXPECT_TRUE(prompts.texts().empty());
  EXPECT_EQ(FileBytes(data / "keycfg.kyg"), image);
}

// Random slot bytes behind the right magic are accepted. Slots that do not decode are skipped, so
// no macro is added or written, but keycfg.kyg is still installed.
TEST_F(KeyCfgExchange, GarbageSlotsBehindAValidMagicAreSkipped) {
  AddCurrent("Work");
  std::vector<std::uint8_t> bytes(sizeof(KeyCfgImage), 0);
  std::mt19937 rng(11);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  const std::uint8_t magic[4] = {0x01, 0xEE, 0x3C, 0x7A};
  std::copy(magic, magic + 4, bytes.begin());
  PutBytes(files / "junk.kyg", bytes);
  EXPECT_EQ(Import(files / "junk.kyg"), ExchangeResult::kDone);
  EXPECT_EQ(library.macros.Count(), 0u);
  EXPECT_TRUE(FilesUnder(OrgMacFolderPath(data.path())).empty());
  EXPECT_TRUE(fs::exists(data / "keycfg.kyg"));
}

TEST_F(KeyCfgExchange, ExportToAFolderThatCannotBeWritten) {
  AddCurrent("Work");
  // The chosen path lies under folders that do not exist, so creating the file fails.
  prompts.file_answers = {files / "no" / "such" / "keycfg.kyg"};
  ExchangeContext ctx = Context();
  EXPECT_EQ(ExportKeyCfg(ctx), ExchangeResult::kRefused);
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Create keycfg failed."}));
}

// A file in keycfg.kyg's place that cannot be used is named to the user
// (the start shows it); a missing one is the normal case and says nothing.
TEST(KeyCfgRead, AFileThatCannotBeUsedIsNamed) {
  TempDir data;
  const fs::path file = data / "keycfg.kyg";
  // Each case prepares what sits at the file's path. An empty expected problem means no message at
  // all. A FIFO made with POSIX mkfifo and a folder are both reported as not a plain file, apart
  // from the size damage.
  const struct {
    const char* what;
    std::function<void()> make;
    std::string problem;
  } cases[] = {
      {"missing", [] {}, ""},
      {"empty", [&] { PutBytes(file, {}); }, "is damaged (0 bytes instead of 27748)"},
      {"short", [&] { PutBytes(file, std::vector<std::uint8_t>(27747)); }, "is damaged (27747 bytes instead of 27748)"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is not a plain file"},
      {"folder", [&] { fs::create_directory(file); }, "is not a plain file"},
  };
  for (const auto& c : cases) {
    // remove_all clears whatever the previous case left, including a folder.
    fs::remove_all(file);
    c.make();
    std::string problem;
    EXPECT_FALSE(ReadKeyCfg(data.path(), &problem)) << c.what;
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      // The message names the full path, then the problem, then where the default keys come from
      // instead.
      EXPECT_EQ(problem, "The key configuration " + file.string() + " " + c.problem +
                             " and was not read; the mouse's default keys come from the product data.")
          << c.what;
    }
  }
}

TEST(KeyCfgRead, OnlyAWholeFileIsRead) {
  TempDir data;
  EXPECT_FALSE(ReadKeyCfg(data.path()));
  KeyCfgImage image{};
  image.magic = kKeyCfgMagic;
  // An image that is zero apart from its magic is written and read back.
  ASSERT_TRUE(WriteKeyCfg(data.path(), image));
  EXPECT_TRUE(ReadKeyCfg(data.path()));
  // An empty file and a file one byte short both read as nothing.
  for (const std::size_t size : {std::size_t{0}, std::size_t{27747}}) {
    std::vector<std::uint8_t> bytes(size, 0);
    PutBytes(data / "keycfg.kyg", bytes);
    EXPECT_FALSE(ReadKeyCfg(data.path())) << size;
  }
  // A longer one gives its first 27748 bytes.
  std::vector<std::uint8_t> longer(reinterpret_cast<const std::uint8_t*>(&image),
                                   reinterpret_cast<const std::uint8_t*>(&image) + sizeof image);
  // One byte beyond the image is ignored, and the magic is still read.
  longer.push_back(0x55);
  PutBytes(data / "keycfg.kyg", longer);
  const auto read = ReadKeyCfg(data.path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->magic, kKeyCfgMagic);
  // Writing over the existing file leaves only keycfg.kyg in the folder.
  ASSERT_TRUE(WriteKeyCfg(data.path(), image));
  // No leftovers of the atomic write beside the file.
  EXPECT_EQ(FilesUnder(data.path()), (std::vector<std::string>{"keycfg.kyg"}));
}

}  // namespace
}  // namespace nimbrel::test
