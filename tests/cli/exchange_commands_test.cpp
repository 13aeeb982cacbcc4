// nimbrelctl profile export/import and keycfg export/import on the bundled
// product data with a fresh per-user folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

// Adds the per-user folder under the temporary home, where the store, keycfg.kyg and the Mac
// folder are kept.
struct Ctl : BundledCtl {
  fs::path user() const { return home.path() / "Nimbrel"; }
};

TEST(ExchangeCommands, ProfileExportThenImportAddsTheProfile) {
  Ctl ctl;
  const fs::path file = ctl.home / "Game.bkm";
  // The name is looked up without regard to case: "profile 2" exports the profile named "Profile
  // 2".
  CtlResult r = ctl({"profile", "export", "profile 2", file.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Exported \"Profile 2\" to ")) << r.out;
  // An export is written at a fixed size, so any other size means a different layout.
  EXPECT_EQ(fs::file_size(file), 85856u);

  r = ctl({"profile", "import", file.string(), "--yes"});
  ASSERT_EQ(r.rc, 0) << r.err;
  // The imported profile takes its name from the file name, Game.bkm, and not from the exported
  // profile.
  EXPECT_TRUE(Has(r.out, "Imported \"Game\"")) << r.out;
  r = ctl({"profiles"});
  // The profile count rises from three to four, out of at most twelve.
  EXPECT_TRUE(Has(r.out, "(4 of 12)")) << r.out;
  EXPECT_TRUE(Has(r.out, "* 4  0x")) << r.out;

  // A second import of the same file: the name is taken.
  r = ctl({"profile", "import", file.string()});
  // A second import with the same file name is refused before anything is added.
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "A profile with this name already exists.\n");

  const fs::path bad = ctl.home / "Short.bkm";
  // A 100-byte file fails the profile check.
  ASSERT_EQ(WriteFileAtomic(bad, std::string(100, 'x')), 0);
  r = ctl({"profile", "import", bad.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Check profile failed.\n");

  // An export does not create missing directories; writing into one fails.
  r = ctl({"profile", "export", "Profile 1", (ctl.home / "no" / "dir" / "x.bkm").string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "Create profile failed.\n");
}

TEST(ExchangeCommands, KeyCfgExportThenImportInstallsIt) {
  Ctl ctl;
  const fs::path file = ctl.home / "mine.kyg";
  CtlResult r = ctl({"keycfg", "export", file.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(fs::file_size(file), 27748u);
  r = ctl({"keycfg", "import", file.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "as the default key configuration")) << r.out;
  // The import installs the file byte for byte as the user's keycfg.kyg.
  EXPECT_EQ(ReadWholeFile(ctl.user() / "keycfg.kyg"), ReadWholeFile(file));
  EXPECT_EQ(fs::file_size(ctl.user() / "pro.dct"), 675072u);
  // The next start reads it back without complaint.
  r = ctl({"profiles"});
  EXPECT_EQ(r.rc, 0) << r.err;

  const fs::path bad = ctl.home / "bad.kyg";
  // A file of the right size but all zero bytes is still refused, so the size alone does not pass
  // the check.
  ASSERT_EQ(WriteFileAtomic(bad, std::string(27748, '\0')), 0);
  r = ctl({"keycfg", "import", bad.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "This is not a valid keycfg\n");
  r = ctl({"keycfg", "import"});
  // A missing file argument is a usage error.
  EXPECT_EQ(r.rc, 2);
}

}  // namespace
}  // namespace nimbrel::cli

namespace nimbrel::cli {
namespace {

// Exports name their file as the save dialogs do (the default extension
// when the name has none) and replace nothing unasked.
TEST(ExchangeCommands, ExportsAddTheExtensionAndReplaceOnlyWithForce) {
  Ctl ctl;
  struct Case {
    std::vector<std::string> command;
    const char* extension;
  };
  for (const Case& c : {Case{{"profile", "export", "Profile 1"}, ".bkm"}, Case{{"keycfg", "export"}, ".kyg"}}) {
    SCOPED_TRACE(c.extension);
    // "out.bkmx" already has an extension, so it is used as given.
    const fs::path chosen = ctl.home / (std::string("out") + c.extension + "x");  // "out.bkmx": has one
    const fs::path bare = ctl.home / "plain";
    auto with = [&](const fs::path& file, std::vector<std::string> extra = {}) {
      std::vector<std::string> args = c.command;
      args.push_back(file.string());
      args.insert(args.end(), extra.begin(), extra.end());
      return ctl(args);
    };
    // A name without an extension gets the command's default, and the printed path names that
    // file.
    CtlResult r = with(bare);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(fs::exists(ctl.home / (std::string("plain") + c.extension)));
    EXPECT_FALSE(fs::exists(bare));
    EXPECT_TRUE(Has(r.out, (ctl.home / (std::string("plain") + c.extension)).string())) << r.out;

    ASSERT_EQ(with(chosen).rc, 0);
    // The 7-byte content marks whether a later export replaced the file.
    ASSERT_EQ(WriteFileAtomic(chosen, std::string("keep me")), 0);
    r = with(chosen);
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, "exists already")) << r.err;
    EXPECT_TRUE(Has(r.err, "--force")) << r.err;
    // A refused export leaves the existing file at its 7 bytes.
    EXPECT_EQ(fs::file_size(chosen), 7u);
    r = with(chosen, {"--force"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_GT(fs::file_size(chosen), 7u);
    fs::remove(ctl.home / (std::string("plain") + c.extension));
  }
}

TEST(ExchangeCommands, ExportsNeverWriteOverTheProgramsOwnFiles) {
  Ctl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Kept"}).rc, 0);
  // The export and import make keycfg.kyg exist so that it can be a target below.
  ASSERT_EQ(ctl({"keycfg", "export", (ctl.home / "k.kyg").string()}).rc, 0);
  ASSERT_EQ(ctl({"keycfg", "import", (ctl.home / "k.kyg").string()}).rc, 0);
  const auto store = ctl.Store();
  // The Mac folder and the symlink let the same own files be reached through a link and through
  // "..", as well as directly.
  fs::create_directories(ctl.user() / "Mac");
  fs::create_symlink(ctl.user(), ctl.home / "link");
  for (const fs::path& own : {ctl.user() / "pro.dct", ctl.user() / "curid.dct", ctl.user() / "keycfg.kyg",
                              ctl.user() / "Mac" / "x.bkm", ctl.home / "link" / "pro.dct",
                              ctl.user() / "Mac" / ".." / "pro.dct"}) {
    for (const char* what : {"profile", "keycfg"}) {
      SCOPED_TRACE(own.string() + " " + what);
      std::vector<std::string> args = {what, "export"};
      if (std::string(what) == "profile") args.push_back("Kept");
      args.push_back(own.string());
      // --force rules out the exists-already refusal, so any refusal here comes from the own-files
      // check.
      args.push_back("--force");
      const CtlResult r = ctl(args);
      EXPECT_EQ(r.rc, 1);
      EXPECT_TRUE(Has(r.err, "one of the program's own files")) << r.err;
    }
  }
  EXPECT_EQ(ctl.Store(), store);
  EXPECT_FALSE(fs::exists(ctl.user() / "Mac" / "x.bkm"));
  // keycfg.kyg keeps the size of a real export, so no export replaced it.
  EXPECT_EQ(fs::file_size(ctl.user() / "keycfg.kyg"), 27748u);
}

}  // namespace
}  // namespace nimbrel::cli

namespace nimbrel::cli {
namespace {

// The bundled data keeps no macro groups (MacroDir 0): an imported
// profile's macros must land where the macro list is read, or its keys
// point at nothing after the next start.
TEST(ExchangeCommands, ImportedMacrosAreFoundWithoutGroups) {
  Ctl ctl;
  ASSERT_EQ(ctl({"macro", "new", "Combo", "down A", "up A"}).rc, 0);
  ASSERT_EQ(ctl({"key", "set", "4", "macro", "Combo"}).rc, 0);
  const fs::path file = ctl.home / "Shared.bkm";
  // Profile 1 now holds key 4's macro, so the file carries the macro Combo.
  ASSERT_EQ(ctl({"profile", "export", "Profile 1", file.string()}).rc, 0);
  // --yes answers the clash with the existing macro of the same name.
  CtlResult r = ctl({"profile", "import", file.string(), "--yes"});
  ASSERT_EQ(r.rc, 0) << r.err;
  r = ctl({"key", "list"});
  EXPECT_TRUE(Has(r.out, "Macro - Combo")) << r.out;
  EXPECT_FALSE(Has(r.out, "not found")) << r.out;
  // No group folder named after the file is created for the imported macros.
  EXPECT_FALSE(fs::exists(ctl.user() / "Mac" / "Shared"));
}

}  // namespace
}  // namespace nimbrel::cli

namespace nimbrel::cli {
namespace {

// A macro of the file meets one of the same name: with neither --yes nor
// --no nothing is asked, so nothing is imported (no key loses its macro).
TEST(ExchangeCommands, AnImportThatWouldAskIsRefusedWithoutAnAnswer) {
  Ctl ctl;
  ASSERT_EQ(ctl({"macro", "new", "Combo", "down A", "up A"}).rc, 0);
  ASSERT_EQ(ctl({"key", "set", "4", "macro", "Combo"}).rc, 0);
  const fs::path file = ctl.home / "Again.bkm";
  ASSERT_EQ(ctl({"profile", "export", "Profile 1", file.string()}).rc, 0);
  const auto store = ctl.Store();
  // Without --yes or --no, the clash over the name Combo makes the import fail and leaves the
  // store byte for byte as it was.
  CtlResult r = ctl({"profile", "import", file.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "exists already")) << r.err;
  EXPECT_TRUE(Has(r.err, "--yes")) << r.err;
  EXPECT_EQ(ctl.Store(), store);
  // With --no the import goes ahead, and the profile named after the file, Again, is added.
  r = ctl({"profile", "import", file.string(), "--no"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(ctl({"profiles"}).out, "Again"));
}

}  // namespace
}  // namespace nimbrel::cli
