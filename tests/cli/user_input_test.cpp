// What a user types that the commands must take exactly: numbers of any
// size, names with control characters or only blanks, options given twice
// or against each other, edits that change nothing, key sets edited without
// being made active.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "cli/cli_test_util.h"

namespace nimbrel::cli {
namespace {

TEST(UserInput, NumbersOutOfRangeAreRefusedByTheirRangeWhateverTheirSize) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"debounce", "set", "4"}).rc, 0);
  // 4294967302 is 2^32 + 6, and -4294967292 is 4 below -2^32. Reduced modulo 2^32 they would
  // become the valid 6 and 4. Refusing them shows each number is judged at its full size.
  for (const char* n : {"4294967302", "99", "99999999999999999999999999", "-4294967292"}) {
    SCOPED_TRACE(n);
    const CtlResult r = ctl({"debounce", "set", n});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, "one of 2, 4, 6, 8, 10, 12 ms")) << r.err;
  }
  // The refusals left the debounce time at the 4 ms set first.
  EXPECT_TRUE(Has(ctl({"show"}).out, "debounce 1 (4 ms)"));
  // 4294967297 is 2^32 + 1, which would become level 1 if cut to 32 bits.
  for (const char* n : {"7", "99999999999999999999999999", "4294967297"}) {
    SCOPED_TRACE(n);
    const CtlResult r = ctl({"dpi", "set", n, "800"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, "the level must be 1 to 6")) << r.err;
  }
  // A word where a number belongs is a usage error, code 2, while a number out of range gives code
  // 1.
  CtlResult r = ctl({"dpi", "set", "one", "800"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(Has(r.err, "\"one\" is not a number")) << r.err;
  r = ctl({"dpi", "set", "1", "abc"});
  EXPECT_EQ(r.rc, 2);
  // A DPI that is not a number must fail as such, before any check of which DPI values are
  // offered.
  EXPECT_FALSE(Has(r.err, "does not offer")) << r.err;
}

// Every option or argument that takes a speed, delay, count or time names
// its range when a number outside it is refused, small or huge alike, and
// stores nothing.
TEST(UserInput, EverySpeedDelayAndCountOutsideItsRangeNamesIt) {
  BundledCtl ctl;
  // Effect 2 is set on both mouse and keyboard light, so that the speed and brightness ranges of
  // that effect apply in the cases below.
  ASSERT_EQ(ctl({"light", "set", "2"}).rc, 0);
  ASSERT_EQ(ctl({"kb", "light", "set", "2"}).rc, 0);
  const std::string huge = "99999999999999999999";
  const struct {
    std::vector<std::string> args;  // N: the number
    std::vector<std::string> numbers;
    std::string range;
  } cases[] = {
      {{"pointer", "set", "--speed", "N"}, {"0", huge}, "the speed must be one of 1, 2, 4, 6, ..., 20"},
      {{"pointer", "set", "--double-click", "N"}, {"100", huge}, "one of 900, 830, 760, ..., 200"},
      {{"pointer", "set", "--scroll", "N"}, {"0", huge}, "scroll lines must be 1 to 10, or page"},
      {{"pointer", "set", "--trails", "N"}, {"-1", huge}, "trails must be 0 to 255"},
      {{"light", "set", "2", "--speed", "N"}, {"0", huge}, "The speed of this effect is 1 to 3"},
      {{"light", "set", "2", "--brightness", "N"}, {"0", huge}, "The brightness of this effect is 1 to 4"},
      {{"kb", "light", "set", "2", "--speed", "N"}, {"0", huge}, "The keyboard's speed is 1 to 4"},
      {{"kb", "light", "set", "2", "--brightness", "N"}, {"5", huge}, "The keyboard's brightness is 1 to 4"},
      {{"pad", "light", "set", "3", "--speed", "N"}, {"4", huge}, "the speed must be 1 to 3"},
      {{"lod", "set", "N"}, {"3", huge}, "the level must be 1 to 2"},
      {{"debounce", "set", "N"}, {"3", huge}, "the debounce time must be one of 2, 4, 6, 8, 10, 12 ms"},
      // Above 255 the fire page holds both numbers (below).
      {{"key", "set", "5", "fire", "left", "1", "N"}, {"-1", "-" + huge}, "the count must be 0 to 255 and the rate 5 to 255"},
      {{"kb", "key", "set", "Q", "fire", "left", "N", "10"}, {"-2"}, "the count must be 0 to 255 and the rate 5 to 255"},
      {{"bullet", "make", "AK", "N", "10", "10", "0", "5"}, {"0", "-" + huge}, "COUNT must be 1 to 56"},
      {{"monitor", "--seconds", "N"}, {"-1", "2147483648", huge}, "--seconds takes 0 to 2147483647"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> before = ctl.Store();
    for (const std::string& n : c.numbers) {
      std::vector<std::string> args = c.args;
      // Each "N" in the case's arguments is replaced by the number under test.
      std::replace(args.begin(), args.end(), std::string("N"), n);
      SCOPED_TRACE(::testing::PrintToString(args));
      const CtlResult r = ctl(args);
      EXPECT_EQ(r.rc, 1) << r.out;
      EXPECT_TRUE(Has(r.err, c.range)) << r.err;
      // The store's bytes are compared after each refusal, so no refused number saved anything.
      EXPECT_EQ(ctl.Store(), before);
    }
  }
}

// Where the page would hold a number to its range, the command line stores
// the held value and says so.
TEST(UserInput, NumbersAPageWouldHoldAreStoredHeldAndSaid) {
  BundledCtl ctl;
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> said;
  } cases[] = {
      {{"key", "set", "5", "fire", "left", "1", "3"}, {"The rate is 5 to 255: 3 is stored as 5."}},
      {{"key", "set", "6", "fire", "left", "999", "99999999999999999999"},
       {"The count is 0 to 255: 999 is stored as 255.",
        "The rate is 5 to 255: 9223372036854775807 is stored as 255."}},
      {{"kb", "key", "set", "Q", "fire", "left", "7", "0"}, {"The rate is 5 to 255: 0 is stored as 5."}},
      {{"bullet", "make", "AK", "99", "0", "-3", "0", "5"},
       {"COUNT is 1 to 56: 99 is stored as 56.", "HOLD is 1 to 65535 ms (below 1: 10): 0 is stored as 10.",
        "DELAY is 1 to 4294967295 ms (below 1: 10): -3 is stored as 10."}},
      {{"macro", "new", "Slow", "down A 99999999", "up A 20"},
       {"Event 1: a delay is at most 25627 ms; 99999999 is stored as 25627."}},
  };
  // Each command must succeed with code 0 and print every one of its held-value lines, each ending
  // its own line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const CtlResult r = ctl(c.args);
    EXPECT_EQ(r.rc, 0) << r.err;
    for (const std::string& line : c.said) EXPECT_TRUE(Has(r.out, line + "\n")) << r.out;
  }
  const ProfileRecord pro = ctl.FirstProfile();
  EXPECT_EQ(pro.Mouse().mode[0].keys[0][4].Param, 0xF00501u);  // left, rate 5, count 1
  EXPECT_EQ(pro.Mouse().mode[0].keys[0][5].Param, 0xF0FFFFu);
  EXPECT_EQ(pro.Keyboard().keys[38].Param, 0xF00507u);  // K39 is Q
  const CtlResult bullet = ctl({"bullet", "show", "AK"});
  // 56 shots, each held 10 ms, each step taking 10 ms.
  std::size_t steps = 0;
  // Each match bumps `at` one past the match's start, so the next find looks further on. 56
  // matches mean COUNT was held at 56.
  for (std::size_t at = 0; (at = bullet.out.find("step 0 5 10\n", at)) != std::string::npos; ++at) ++steps;
  EXPECT_EQ(steps, 56u) << bullet.out;
  EXPECT_TRUE(Has(bullet.out, " hold 10 10\n")) << bullet.out;
  // The macro's first event keeps the held delay of 25627 ms.
  EXPECT_TRUE(Has(ctl({"macro", "show", "Slow"}).out, "down A 25627\n"));
}

TEST(UserInput, OptionsTwiceOrAgainstEachOtherAreUsageErrors) {
  BundledCtl ctl;
  CtlResult r = ctl({"dpi", "set", "1", "800", "--colour", "FF0000", "--colour", "00FF00"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(Has(r.err, "--colour given twice")) << r.err;
  r = ctl({"dpi", "set", "1", "800", "--on", "--off"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(Has(r.err, "--on and --off")) << r.err;
  // An empty store shows that neither refused command saved anything, and nothing before them did
  // either.
  EXPECT_TRUE(ctl.Store().empty());
  // "help help" is not an error: it prints usage with code 0.
  r = ctl({"help", "help"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(Has(r.out, "usage")) << r.out;
}

TEST(UserInput, NamesWithControlCharactersOrOnlyBlanksAreRefused) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Base"}).rc, 0);
  const auto store = ctl.Store();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The cases cover an escape sequence, a tab, the bytes of a C1 control in UTF-8, and a bell.
  // They also cover an empty name and names of blanks only, for add, rename and new macros.
  for (const Case& c : {Case{{"profile", "add", "red\x1b[31m"}, "control characters"},
                        Case{{"profile", "add", "tab\there"}, "control characters"},
                        Case{{"profile", "add", "c1\xc2\x9b"}, "control characters"},
                        Case{{"profile", "add", ""}, "blanks"}, Case{{"profile", "add", "   "}, "blanks"},
                        Case{{"profile", "rename", "Base", " "}, "blanks"},
                        Case{{"macro", "new", "bell\a", "down A"}, "control characters"},
                        Case{{"macro", "new", "  ", "down A"}, "blanks"},
                        Case{{"macro", "new", "grp\x1b/x", "down A"}, "control characters"}}) {
    SCOPED_TRACE(c.args[2]);
    const CtlResult r = ctl(c.args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
  }
  // After all the refusals, the store's bytes match those saved after Base was added.
  EXPECT_EQ(ctl.Store(), store);
}

TEST(UserInput, ControlCharactersFromFilesAreNotPrinted) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Plain"}).rc, 0);
  // A name written into the store by another program.
  auto store = ctl.Store();
  const std::size_t name = 3 * 56256 + 532;  // the fourth record's name
  const char16_t evil[] = u"E\x1b[2Jvil\r";
  // sizeof evil counts the terminating zero, so the UTF-16 name is written with its end mark.
  std::memcpy(store.data() + name, evil, sizeof evil);
  // Writing the bytes straight to pro.dct skips the command line's own name checks, as another
  // program would.
  ASSERT_EQ(WriteFileAtomic(ctl.home.path() / "Nimbrel" / "pro.dct", store), 0);
  const CtlResult r = ctl({"profiles"});
  // Each control character in a stored name is printed as '?', so the escape and the carriage
  // return reach no terminal.
  EXPECT_TRUE(Has(r.out, "E?[2Jvil?")) << r.out;
  EXPECT_FALSE(Has(r.out, "\x1b"));
  EXPECT_FALSE(Has(r.out, "\r"));
}

TEST(UserInput, EditsThatChangeNothingSayUnchangedAndWriteNothing) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Base"}).rc, 0);
  // Debounce 8 is set beforehand, so the later "debounce set 8" asks for the value already stored.
  ASSERT_EQ(ctl({"debounce", "set", "8"}).rc, 0);
  const auto store = ctl.Store();
  for (std::vector<std::string> args : {std::vector<std::string>{"dpi", "set", "1", "800"},
                                        {"rate", "set", "1000"},
                                        {"lod", "set", "1"},
                                        {"debounce", "set", "8"}}) {
    SCOPED_TRACE(args[0]);
    const CtlResult r = ctl(args);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Unchanged.\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "Saved.")) << r.out;
  }
  // None of the four edits changed the store's bytes.
  EXPECT_EQ(ctl.Store(), store);
}

TEST(UserInput, EditingAnotherKeySetLeavesTheActiveOneAndTheModeAlone) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Base"}).rc, 0);
  // This edits key set 1 of mode 2. Afterwards, mode 1 must stay current, and mode 2 must keep key
  // set 0 as its active set.
  CtlResult r = ctl({"key", "set", "--set", "1", "--mode", "2", "4", "left"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string shown = ctl({"show"}).out;
  EXPECT_TRUE(Has(shown, "current mode 1")) << shown;
  EXPECT_TRUE(Has(shown, "Mode 2: report rate 1000 Hz, key set 0")) << shown;
  // The bundled mouse offers no key set choice: `key mode` says why.
  r = ctl({"key", "mode", "1"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "offers no key set choice")) << r.err;
  EXPECT_EQ(ctl({"key", "mode", "0"}).rc, 0);
}

// One colour notation everywhere, the one the options take; the scroll
// value of one screen by its word.
TEST(UserInput, ColoursAreShownAsTheOptionsTakeThem) {
  BundledCtl ctl;
  // The colour given as an option must come back in the same six-digit form in show, --json show
  // and dpi list.
  ASSERT_EQ(ctl({"dpi", "set", "2", "1600", "--colour", "12AB3C"}).rc, 0);
  // A scroll of "page" must be shown by that word, not as a number.
  ASSERT_EQ(ctl({"pointer", "set", "--scroll", "page"}).rc, 0);
  const std::string shown = ctl({"show"}).out;
  EXPECT_TRUE(Has(shown, "1600 12AB3C,")) << shown;
  EXPECT_TRUE(Has(shown, "scroll page,")) << shown;
  EXPECT_TRUE(Has(ctl({"--json", "show"}).out, "\"colour\": \"12AB3C\"")) << ctl({"--json", "show"}).out;
  EXPECT_TRUE(Has(ctl({"dpi", "list"}).out, "  2  1600  12AB3C\n"));
}

}  // namespace
}  // namespace nimbrel::cli
