/*
 * Tests the profile commands of nimbrelctl against the bundled product data and a temporary
 * per-user folder. The local Ctl helper prepends the data folder to each command, runs it through
 * RunCtl with the temporary home, and reads pro.dct and curid.dct directly. Each test therefore
 * starts with no saved profiles and builds on its own earlier commands.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/bytes.h"
#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "model/profile_record.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

// nimbrelctl on the bundled product data with a fresh per-user folder.
struct Ctl {
  test::TempDir home;
  fs::path user() const { return home.path() / "Nimbrel"; }
  CtlResult operator()(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--data-dir", (test::SourceDir() / "data").string()});
    return RunCtl(home.path(), args);
  }
  // A missing or unreadable pro.dct reads as an empty vector.
  std::vector<std::uint8_t> Store() const { return ReadWholeFile(user() / "pro.dct").value_or(std::vector<std::uint8_t>{}); }
  std::uint32_t CurId() const {
    const auto b = ReadWholeFile(user() / "curid.dct");
    // curid.dct must hold exactly one little-endian 32-bit id; a missing file or any other size
    // gives 0.
    return b && b->size() == 4 ? GetLe32(b->data()) : 0;
  }
};

TEST(ProfileCommands, FreshFolderListsFreshProfilesWithoutSaving) {
  Ctl ctl;
  const CtlResult r = ctl({"profiles"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // A fresh folder lists three of at most twelve profiles with the first one current, and merely
  // listing them writes no pro.dct.
  EXPECT_TRUE(Has(r.out, "(3 of 12):\n* 1  0x")) << r.out;
  // The bundled data has the start-up sound: every fresh profile takes it.
  const std::string sound = "  (sound " + (test::SourceDir() / "data" / "DrvSound.wav").string() + ")\n";
  EXPECT_TRUE(Has(r.out, "  Profile 1" + sound + "  2  0x")) << r.out;
  EXPECT_TRUE(Has(r.out, "  Profile 3" + sound)) << r.out;
  EXPECT_FALSE(fs::exists(ctl.user() / "pro.dct"));
}

TEST(ProfileCommands, AddRenameSelectDeleteSaveAsTheProgramDoes) {
  Ctl ctl;
  CtlResult r = ctl({"profile", "add", "Work"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Added \"Work\"")) << r.out;
  // The first save writes the store at 675072 bytes with four profiles; the reset test below sees
  // the same size with three, so the size does not follow the number of profiles.
  ASSERT_EQ(ctl.Store().size(), 675072u);
  // Adding a profile also makes it current and records its id in curid.dct.
  const std::uint32_t work_id = ctl.CurId();
  EXPECT_NE(work_id, 0u);

  r = ctl({"profiles", "--json"});
  EXPECT_TRUE(Has(r.out, "\"name\": \"Work\",\n      \"id\": " + std::to_string(work_id) + ",\n      \"current\": true"))
      << r.out;

  // Names are compared without regard to case: WORK clashes with Work, rename finds work, and
  // PROFILE 1 clashes with Profile 1.
  r = ctl({"profile", "add", "WORK"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "A profile with this name already exists.\n");

  r = ctl({"profile", "rename", "work", "Games"});
  EXPECT_EQ(r.rc, 0) << r.err;
  r = ctl({"profile", "rename", "Games", "PROFILE 1"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "A profile with this name already exists.\n");
  r = ctl({"profile", "rename", "Nobody", "x"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "nimbrelctl: no profile named \"Nobody\"\n");

  r = ctl({"profile", "select", "profile 2"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Current profile: \"Profile 2\""));
  const std::uint32_t p2 = ctl.CurId();
  EXPECT_NE(p2, work_id);

  // --no answers the confirmation with no, so the delete is refused with 1.
  r = ctl({"profile", "delete", "Games", "--no"});
  EXPECT_EQ(r.rc, 1);
  r = ctl({"profile", "delete", "Games"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(ctl.CurId(), p2) << "deleting another profile keeps the current one";
  r = ctl({"profiles"});
  EXPECT_FALSE(Has(r.out, "Games"));
  EXPECT_TRUE(Has(r.out, "(3 of 12)"));
  // Deleting two more profiles leaves only Profile 3, and the last profile is refused.
  for (const char* name : {"Profile 1", "Profile 2"}) EXPECT_EQ(ctl({"profile", "delete", name}).rc, 0);
  r = ctl({"profile", "delete", "Profile 3"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "The last profile cannot be deleted.\n");
}

TEST(ProfileCommands, TwelveAtMost) {
  Ctl ctl;
  // Nine adds on top of the three fresh profiles reach twelve, so the thirteenth is refused.
  for (int i = 4; i <= 12; ++i) ASSERT_EQ(ctl({"profile", "add", "p" + std::to_string(i)}).rc, 0);
  const CtlResult r = ctl({"profile", "add", "p13"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "You already have the largest number of profiles.\n");
}

TEST(ProfileCommands, ShowTheCurrentProfile) {
  Ctl ctl;
  CtlResult r = ctl({"show"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Profile \"Profile 1\" (0x")) << r.out;
  EXPECT_TRUE(Has(r.out, "Mouse: sensor 0x3360, current mode 1, debounce 1 (4 ms)")) << r.out;
  EXPECT_TRUE(Has(r.out, "  Mode 1: report rate 1000 Hz, key set 0\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "  Mode 3: report rate 500 Hz")) << r.out;
  EXPECT_TRUE(Has(r.out, "    DPI: 800 FF0000, 1600 00FF00,")) << r.out;
  EXPECT_TRUE(Has(r.out, "    Lift-off: level 1 of 2, values 0 2 4 6 8 10 12 14\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Keyboard: ")) << r.out;
  EXPECT_TRUE(Has(r.out, "Pad: effect 1 (speed 3, brightness 0x4,")) << r.out;

  // The JSON view carries the same sections under their own keys, and an empty messages array when
  // nothing was reported.
  r = ctl({"--json", "show"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"name\": \"Profile 1\"")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"reportRate\": 4096")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"x\": 800,\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"enabled\": true")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"lighting\": {")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"liftOff\": {\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"keyboard\": {")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"pad\": {")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"messages\": []")) << r.out;
  // Every key of the active set with its name and code.
  EXPECT_TRUE(Has(r.out, "\"code\": ")) << r.out;
}

TEST(ProfileCommands, ResetGivesBackTheDefaults) {
  Ctl ctl;
  ASSERT_EQ(ctl({"profile", "select", "Profile 2"}).rc, 0);
  // Change mode 1's report rate and the name's neighbour fields by hand.
  std::vector<std::uint8_t> store = ctl.Store();
  ASSERT_EQ(store.size(), 675072u);
  // The byte offset is a sum of three numbers, and the size check above makes sure the store
  // reaches it.
  const std::size_t rate = 56256 + 24496 + 4;
  // 0x125 is written little-endian into the copy, which is then saved back through
  // WriteFileAtomic; show reads the result as 125 Hz.
  PutLe32(store.data() + rate, 0x125);
  ASSERT_EQ(WriteFileAtomic(ctl.user() / "pro.dct", store), 0);
  EXPECT_TRUE(Has(ctl({"show"}).out, "Mode 1: report rate 125 Hz"));

  const CtlResult r = ctl({"profile", "reset"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "Reset \"Profile 2\" to the defaults of the mouse, the keyboard, the pad\n");
  const std::string shown = ctl({"show"}).out;
  EXPECT_TRUE(Has(shown, "Mode 1: report rate 1000 Hz")) << shown;
  EXPECT_TRUE(Has(shown, "Sound: " + (test::SourceDir() / "data" / "DrvSound.wav").string())) << shown;
  // --no declines the reset of another profile, so the command gives 1.
  EXPECT_EQ(ctl({"profile", "reset", "Profile 1", "--no"}).rc, 1);
}

TEST(ProfileCommands, DamagedOrUnwritableStore) {
  Ctl ctl;
  fs::create_directories(ctl.user());
  // 1000 bytes of 0x5A, which the program cannot read as a store.
  const std::string garbage(1000, '\x5A');
  std::ofstream(ctl.user() / "pro.dct", std::ios::binary) << garbage;
  CtlResult r = ctl({"profiles"});
  // A damaged store does not fail the command: it exits 0 and lists the fresh profiles.
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(Has(r.out, "(3 of 12)"));
  // The damaged file is moved where no save reaches it, and the user is
  // told where; the next start finds no damaged store and says nothing.
  EXPECT_FALSE(fs::exists(ctl.user() / "pro.dct"));
  fs::path kept;
  for (const auto& e : fs::directory_iterator(ctl.user()))
    if (e.path().filename().string().rfind("pro.dct.damaged-", 0) == 0) kept = e.path();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(fs::file_size(kept), 1000u);
  EXPECT_TRUE(Has(r.err, "Warning: The profile store " + (ctl.user() / "pro.dct").string() + " is damaged")) << r.err;
  EXPECT_TRUE(Has(r.err, kept.string())) << r.err;
  // The second run finds no damaged store, so stderr carries no warning.
  r = ctl({"--json", "profiles"});
  EXPECT_FALSE(Has(r.err, "damaged"));
  std::ofstream(ctl.user() / "pro.dct", std::ios::binary) << garbage;
  // With --json the damage warning appears in stdout, inside the output.
  r = ctl({"--json", "profiles"});
  EXPECT_TRUE(Has(r.out, "Warning")) << r.out;
  EXPECT_TRUE(Has(r.out, "is damaged")) << r.out;

  // The store's place is taken by a folder: the change cannot be saved, the
  // command says so.
  fs::remove(ctl.user() / "pro.dct");
  // A folder with content in pro.dct's place makes the write fail; the folder and its content must
  // survive.
  fs::create_directories(ctl.user() / "pro.dct" / "x");
  r = ctl({"profile", "add", "New"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "the profile store could not be written")) << r.err;
  EXPECT_TRUE(fs::is_directory(ctl.user() / "pro.dct" / "x"));
}

// The profiles were written but the current id was not: the command says
// exactly that, and the store does not grow at the next starts.
TEST(ProfileCommands, ACurrentIdThatCannotBeWrittenIsNamed) {
  Ctl ctl;
  ASSERT_EQ(ctl({"profile", "add", "First"}).rc, 0);
  fs::remove(ctl.user() / "curid.dct");
  fs::create_directories(ctl.user() / "curid.dct" / "x");
  // curid.dct is now a non-empty folder, so only the current id cannot be written.
  CtlResult r = ctl({"profile", "add", "Second"});
  EXPECT_EQ(r.rc, 1);
  // The profile is still added and printed as added, but the exit code is 1. The error says the
  // profiles were saved and must not call anything unchanged.
  EXPECT_TRUE(Has(r.out, "Added \"Second\"")) << r.out;
  EXPECT_TRUE(Has(r.err, "the profiles were saved")) << r.err;
  EXPECT_TRUE(Has(r.err, "could not be recorded in " + (ctl.user() / "curid.dct").string())) << r.err;
  EXPECT_FALSE(Has(r.err, "unchanged")) << r.err;
  // Both runs show five profiles with the first one current, since no current id can be read; the
  // count does not rise between runs.
  for (int i = 0; i < 2; ++i) {
    r = ctl({"profiles"});
    EXPECT_TRUE(Has(r.out, "(5 of 12)")) << r.out;
    EXPECT_TRUE(Has(r.out, "* 1  ")) << r.out;
  }
}

TEST(ProfileCommands, Usage) {
  Ctl ctl;
  // Missing names, an unknown subcommand, and extra words after profiles or show are all usage
  // errors with exit 2.
  for (std::vector<std::string> args : {std::vector<std::string>{"profile"}, {"profile", "add"},
                                        {"profile", "rename", "a"}, {"profile", "fly", "a"}, {"profiles", "x"},
                                        {"show", "x"}}) {
    EXPECT_EQ(ctl(args).rc, 2) << args.back();
  }
}

}  // namespace
}  // namespace nimbrel::cli
