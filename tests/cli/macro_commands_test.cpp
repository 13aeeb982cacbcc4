/*
 * Tests the macro text format and the macro and bullet commands of nimbrelctl. ParseMacroLines
 * turns text lines into events and FormatMacroLines turns a stored macro back into lines. The
 * command tests run Main in-process against a temporary product folder and a temporary
 * XDG_DATA_HOME, then check the printed output and the .mcf and .mcb files under the per-user
 * folder. A last test on the bundled data shows that a macro assigned to a key of the current
 * profile cannot be deleted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <sstream>

#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/macro_lines.h"
#include "model/macro_codec.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

TEST(MacroLines, ParseAndFormatRoundTrip) {
  // The input mixes forms that the formatter normalises: lowercase key names, two events on one
  // line split by a semicolon, a comment, a blank line, repeated delay lines, and a vk0xA0 code.
  const ParsedEvents p = ParseMacroLines(
      "down A 50\nup a 20; scroll-up 3 10\n# comment\n\ndown LShift\ndelay 5\ndelay 5\nup vk0xA0\n"
      "move-left 7\nmove-right 8 1\nmove-up 9\nmove-down 127 2\nscroll-down 1\ndown F12 3\nup Num7\ndown back\n"
      "up middle 4294967295");
  ASSERT_EQ(p.error, "");
  // FormatMacroLines takes a stored macro, so the parsed events are copied into a zeroed one. The
  // expected list has exactly the fourteen parsed events, so the zeroed entries after them are not
  // printed.
  StMacro m = ZeroMacro();
  for (std::size_t i = 0; i < p.events.size(); ++i) m.events[i] = p.events[i];
  // The two delay 5 lines after down LShift add up to its delay of 10, vk0xA0 is printed by its
  // name LShift, and a delay of zero is left off the line.
  EXPECT_EQ(FormatMacroLines(m),
            (std::vector<std::string>{"down A 50", "up A 20", "scroll-up 3 10", "down LShift 10", "up LShift",
                                      "move-left 7", "move-right 8 1", "move-up 9", "move-down 127 2", "scroll-down 1",
                                      "down F12 3", "up Num7", "down back", "up middle 4294967295"}));
  // Down is state 1, A keeps its character code, and scroll-up is code 245 carrying its amount of
  // 3.
  EXPECT_EQ(p.events[0].code, 'A');
  EXPECT_EQ(p.events[0].state.get(), 1);
  EXPECT_EQ(p.events[2].code, 245);
  EXPECT_EQ(p.events[2].amount, 3);
}

// Each error names the line number and the line text. A delay line needs an event before it, and a
// delay must fit in 32 bits: 4294967295 is accepted above and 4294967296 is refused here. vk0 and
// vk240 are not keys.
TEST(MacroLines, BadLinesAreNamed) {
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"press A", "line 1 \"press A\": unknown event"},
      {"down A 5\ndown Nope", "line 2 \"down Nope\": unknown key Nope"},
      {"scroll-up 128", "amount must be 0 to 127"},
      {"delay 5", "delay before any event"},
      {"down A 4294967296", "bad delay"},
      {"down A 1 2", "expected: EVENT VALUE [DELAY]"},
      {"down vk240", "unknown key"},
      {"down vk0", "unknown key"},
  };
  for (const auto& c : cases) {
    const ParsedEvents p = ParseMacroLines(c.text);
    EXPECT_NE(p.error.find(c.fragment), std::string::npos) << c.text << " -> " << p.error;
  }
}

// Runs nimbrelctl on a fresh per-user folder with a small cfg.ini.
class MacroCommands : public ::testing::Test {
 protected:
  // XDG_DATA_HOME is saved and pointed at the temporary home so that the per-user folder is made
  // there. TearDown restores it, or unsets it when it was empty before.
  void SetUp() override {
    old_xdg_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (dir_ / "home").string().c_str(), 1);
    fs::create_directories(dir_ / "home");
    Cfg("MacroDir=1\nMacroHasMsKey=39\n");  // buttons and scroll up
  }
  void TearDown() override {
    if (old_xdg_.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
  }
  void Cfg(const std::string& extra) {
    // appdir=Nim names the per-user folder home/Nim that User() returns. Cfg rewrites the whole
    // file, so a later call drops the options SetUp gave.
    dir_.Write("product/cfg.ini", "[OPT]\nappdir=Nim\nMsFw=1\nKbFw=0\nMacProtocol=1\n" + extra);
  }
  int Run(std::vector<std::string> args) {
    // Prepends the product folder and keeps stdout and stderr in out_ and err_ for the checks.
    args.insert(args.begin(), {"--data-dir", (dir_ / "product").string()});
    std::ostringstream out, err;
    const int rc = Main(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return rc;
  }
  fs::path User() const { return dir_ / "home" / "Nim"; }

  test::TempDir dir_;
  std::string old_xdg_;
  std::string out_, err_;
};

TEST_F(MacroCommands, NewShowListAndDeleteOnAFreshFolder) {
  ASSERT_EQ(Run({"macros"}), 0) << err_;
  EXPECT_NE(out_.find("(none)"), std::string::npos);

  // Each argument after the name holds one or more event lines. The name Games/Combo puts the file
  // in a Games subfolder, and its five events are counted from the decoded record.
  ASSERT_EQ(Run({"macro", "new", "Games/Combo", "down A 50", "up A 20; scroll-up 3 10", "down left", "up left"}), 0)
      << err_;
  const fs::path file = User() / "Mac" / "Games" / "Combo.mcf";
  const auto record = DecodeMacro(ReadWholeFile(file).value_or(std::vector<std::uint8_t>{}));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->Name(), "Combo");
  EXPECT_EQ(record->flags.get(), 0u);
  EXPECT_EQ(CountEvents(*record, MacroKind::kMacro), 5);

  ASSERT_EQ(Run({"macros"}), 0);
  // The list shows a group in brackets with its macros indented beneath it.
  EXPECT_NE(out_.find("[Games]\n    Combo  id="), std::string::npos) << out_;
  EXPECT_NE(out_.find("events=5"), std::string::npos);
  // show finds the macro under a name that differs only in case.
  ASSERT_EQ(Run({"macro", "show", "combo"}), 0);
  EXPECT_NE(out_.find("  down A 50\n  up A 20\n  scroll-up 3 10\n  down left\n  up left\n"), std::string::npos)
      << out_;
  ASSERT_EQ(Run({"--json", "macros"}), 0);
  EXPECT_NE(out_.find("\"type\": \"group\""), std::string::npos) << out_;

  // Refusals: same name, bad name, a button the mask does not allow.
  EXPECT_EQ(Run({"macro", "new", "Games/COMBO", "down B"}), 1);
  EXPECT_NE(err_.find("already"), std::string::npos) << err_;
  EXPECT_EQ(Run({"macro", "new", "a+b", "down B"}), 1);
  EXPECT_NE(err_.find("Invalid name."), std::string::npos);
  // A name that climbs out of the macro folder is refused as well, and no file appears outside it.
  EXPECT_EQ(Run({"macro", "new", "../../escape", "down B"}), 1);
  // The back button lies outside the MacroHasMsKey mask set in SetUp, so the macro is refused and
  // no file is written.
  EXPECT_EQ(Run({"macro", "new", "Back", "down back"}), 1);
  EXPECT_NE(err_.find("This macro contains unsupported key."), std::string::npos);
  // An unknown event is a usage error with exit 2, unlike the refusals above that give 1.
  EXPECT_EQ(Run({"macro", "new", "Bad", "jump 3"}), 2);
  EXPECT_FALSE(fs::exists(dir_ / "escape.mcf"));
  EXPECT_FALSE(fs::exists(User() / "Mac" / "Back.mcf"));

  ASSERT_EQ(Run({"macro", "delete", "Games/Combo"}), 0) << err_;
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(Run({"macro", "new", "Games/Two", "down B"}), 0);
  // Deleting the group removes its folder together with the macro still in it.
  ASSERT_EQ(Run({"macro", "delete", "Games"}), 0) << err_;
  EXPECT_FALSE(fs::exists(User() / "Mac" / "Games"));
  EXPECT_EQ(Run({"macro", "delete", "Nothing"}), 1);
}

TEST_F(MacroCommands, TooManyEventsAreRefused) {
  std::string lines;
  // 169 events in one argument, separated by semicolons; the error must give the count and the
  // bound, and no file is created.
  for (int i = 0; i < 169; ++i) lines += "down A 1;";
  EXPECT_EQ(Run({"macro", "new", "Long", lines}), 1);
  EXPECT_FALSE(fs::exists(User() / "Mac" / "Long.mcf"));
  EXPECT_NE(err_.find("169 events"), std::string::npos) << err_;
  EXPECT_NE(err_.find("at most "), std::string::npos) << err_;
}

// An endless source on standard input (`yes "down A" | nimbrelctl macro
// new X --from -`), as a stream that never ends.
class EndlessLines : public std::streambuf {
 protected:
  // Each refill hands out the same buffer again and returns its first character, so the stream
  // never reaches end of file.
  int_type underflow() override {
    setg(line_, line_, line_ + sizeof line_ - 1);
    return traits_type::to_int_type(line_[0]);
  }

 private:
  char line_[9] = "down A\n";
};

TEST_F(MacroCommands, EventsFromAnEndlessSourceAreRefusedWithTheBound) {
  // /dev/zero never ends and has no line breaks, so it is refused by its length; standard input
  // below is refused by its line count instead.
  EXPECT_EQ(Run({"macro", "new", "Zero", "--from", "/dev/zero"}), 1);
  EXPECT_NE(err_.find("/dev/zero is longer than"), std::string::npos) << err_;
  EndlessLines endless;
  // std::cin reads from the endless buffer for this one run and is restored before the checks.
  std::streambuf* old = std::cin.rdbuf(&endless);
  const int rc = Run({"macro", "new", "Yes", "--from", "-"});
  std::cin.rdbuf(old);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err_.find("standard input has more than 20000 lines"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(User() / "Mac" / "Zero.mcf"));
  EXPECT_FALSE(fs::exists(User() / "Mac" / "Yes.mcf"));
}

// Mac/ kept on another disk through a link: written and listed there;
// a link inside it is still not followed.
TEST_F(MacroCommands, TheMacroFolderMayBeALink) {
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(User());
  // Mac itself is a symbolic link, so the new macro must land in the link's target and be listed
  // from there.
  fs::create_symlink(dir_ / "elsewhere", User() / "Mac");
  ASSERT_EQ(Run({"macro", "new", "Linked", "down A", "up A"}), 0) << err_;
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "Linked.mcf"));
  ASSERT_EQ(Run({"macros"}), 0);
  EXPECT_NE(out_.find("Linked"), std::string::npos) << out_;
  fs::create_directories(dir_ / "outside");
  // Inner is a link inside the linked macro folder. Creating through it must fail and leave
  // nothing in the folder it points to.
  fs::create_symlink(dir_ / "outside", dir_ / "elsewhere" / "Inner");
  EXPECT_NE(Run({"macro", "new", "Inner/Through", "down A"}), 0);
  EXPECT_FALSE(fs::exists(dir_ / "outside" / "Through.mcf"));
}

// A file the list does not show (the scan could not read it) is not
// written over by a new macro of its name.
TEST_F(MacroCommands, NewNeverOverwritesAFileOfThatName) {
  fs::create_directories(User() / "Mac");
  // An 11-byte file that does not decode as a macro; after the refusal its size is still 11.
  std::ofstream(User() / "Mac" / "Taken.mcf") << "not a macro";
  EXPECT_EQ(Run({"macro", "new", "Taken", "down A"}), 1);
  EXPECT_NE(err_.find("exists already"), std::string::npos) << err_;
  EXPECT_EQ(fs::file_size(User() / "Mac" / "Taken.mcf"), 11u);
}

TEST_F(MacroCommands, BulletsUseTheirOwnFolderAndMid) {
  // The options are replaced: MacroDir=0 turns groups off, and Mid=4 sends bullets to the BMac4
  // folder.
  Cfg("MacroDir=0\nMid=4\n");
  ASSERT_EQ(Run({"bullet", "make", "AK", "3", "10", "30", "0", "5"}), 0) << err_;
  const auto record = DecodeMacro(ReadWholeFile(User() / "BMac4" / "AK.mcb").value_or(std::vector<std::uint8_t>{}));
  ASSERT_TRUE(record);
  EXPECT_EQ(CountEvents(*record, MacroKind::kBullet), 6);
  // With --once, show prints the stored lines for this bullet as one fire line and one step line.
  ASSERT_EQ(Run({"bullet", "make", "Once", "3", "10", "30", "-127", "127", "--once"}), 0) << err_;
  ASSERT_EQ(Run({"bullet", "show", "Once"}), 0);
  EXPECT_NE(out_.find("  fire left hold 0 10\n  step -127 127 30\n"), std::string::npos) << out_;
  ASSERT_EQ(Run({"bullets"}), 0);
  EXPECT_NE(out_.find("AK  id="), std::string::npos);
  EXPECT_NE(out_.find("Once  id="), std::string::npos);
  // The new-bullet page holds the count to 56 as it is typed: stored so, and said.
  EXPECT_EQ(Run({"bullet", "make", "Many", "57", "10", "30", "0", "5"}), 0);
  EXPECT_NE(out_.find("COUNT is 1 to 56: 57 is stored as 56.\n"), std::string::npos) << out_;
  EXPECT_EQ(Run({"bullet", "make", "Far", "3", "10", "30", "0", "200"}), 1);  // refused: over the record's limits
  EXPECT_EQ(Run({"bullet", "make", "G/In", "3", "10", "30", "0", "5"}), 1);  // groups are off
  ASSERT_EQ(Run({"bullet", "delete", "AK"}), 0);
  EXPECT_FALSE(fs::exists(User() / "BMac4" / "AK.mcb"));
}

TEST_F(MacroCommands, AFileWhereTheFolderShouldBeIsReported) {
  fs::create_directories(User());
  // A 12-byte file sits where the Mac folder should be. The save fails with the program's own
  // message, and the file keeps its 12 bytes.
  dir_.Write("home/Nim/Mac", "not a folder");
  EXPECT_EQ(Run({"macro", "new", "Combo", "down A"}), 1);
  EXPECT_NE(err_.find("Save failed."), std::string::npos) << err_;
  EXPECT_EQ(ReadWholeFile(User() / "Mac").value_or(std::vector<std::uint8_t>{}).size(), 12u);
}

}  // namespace
}  // namespace nimbrel::cli

namespace nimbrel::cli {
namespace {

// A macro on a key of the current profile stays; once the key lets go of it,
// it can be deleted.
TEST(MacroDeleteGuard, AMacroOnAKeyOfTheCurrentProfileStays) {
  // This test uses the bundled data, so the profile and key 3 exist, and it sets XDG_DATA_HOME
  // itself, restoring it at the end.
  test::TempDir home;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const std::string data = (test::SourceDir() / "data").string();
  auto run = [&](std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), {"--data-dir", data});
    std::ostringstream out, e;
    const int rc = Main(args, out, e);
    if (err) *err = e.str();
    return rc;
  };
  ASSERT_EQ(run({"macro", "new", "Held", "down A 10; up A 10"}), 0);
  // Once the macro is on key 3 of the current profile, delete refuses with 1; after the key is set
  // back to default, the same delete succeeds.
  ASSERT_EQ(run({"key", "set", "3", "macro", "Held"}), 0);
  std::string err;
  EXPECT_EQ(run({"macro", "delete", "Held"}, &err), 1);
  EXPECT_NE(err.find("cannot be deleted"), std::string::npos) << err;
  ASSERT_EQ(run({"key", "set", "3", "default"}), 0);
  EXPECT_EQ(run({"macro", "delete", "Held"}), 0);
  if (saved.empty()) ::unsetenv("XDG_DATA_HOME");
  else ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace nimbrel::cli
