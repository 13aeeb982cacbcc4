// What a user types that the commands must take exactly: numbers of any
// size, names with control characters or only blanks, options given twice
// or against each other, edits that change nothing, key sets edited without
// being made active.
#include <gtest/gtest.h>

#include <cstring>

#include "base/bytes.h"
#include "cli/cli_test_util.h"

namespace nimbrel::cli {
namespace {

TEST(UserInput, NumbersOutOfRangeAreRefusedByTheirRangeWhateverTheirSize) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"debounce", "set", "4"}).rc, 0);
  for (const char* n : {"4294967302", "99", "99999999999999999999999999", "-4294967292"}) {
    SCOPED_TRACE(n);
    const CtlResult r = ctl({"debounce", "set", n});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, "one of 2, 4, 6, 8, 10, 12 ms")) << r.err;
  }
  EXPECT_TRUE(Has(ctl({"show"}).out, "debounce 1 (4 ms)"));
  for (const char* n : {"7", "99999999999999999999999999", "4294967297"}) {
    SCOPED_TRACE(n);
    const CtlResult r = ctl({"dpi", "set", n, "800"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, "the level must be 1 to 6")) << r.err;
  }
  CtlResult r = ctl({"dpi", "set", "one", "800"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(Has(r.err, "\"one\" is not a number")) << r.err;
  r = ctl({"dpi", "set", "1", "abc"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_FALSE(Has(r.err, "does not offer")) << r.err;
}

TEST(UserInput, OptionsTwiceOrAgainstEachOtherAreUsageErrors) {
  BundledCtl ctl;
  CtlResult r = ctl({"dpi", "set", "1", "800", "--colour", "FF0000", "--colour", "00FF00"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(Has(r.err, "--colour given twice")) << r.err;
  r = ctl({"dpi", "set", "1", "800", "--on", "--off"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_TRUE(Has(r.err, "--on and --off")) << r.err;
  EXPECT_TRUE(ctl.Store().empty());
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
  EXPECT_EQ(ctl.Store(), store);
}

TEST(UserInput, ControlCharactersFromFilesAreNotPrinted) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Plain"}).rc, 0);
  // A name written into the store by another program.
  auto store = ctl.Store();
  const std::size_t name = 3 * 56256 + 532;  // the fourth record's name
  const char16_t evil[] = u"E\x1b[2Jvil\r";
  std::memcpy(store.data() + name, evil, sizeof evil);
  ASSERT_EQ(WriteFileAtomic(ctl.home.path() / "Nimbrel" / "pro.dct", store), 0);
  const CtlResult r = ctl({"profiles"});
  EXPECT_TRUE(Has(r.out, "E?[2Jvil?")) << r.out;
  EXPECT_FALSE(Has(r.out, "\x1b"));
  EXPECT_FALSE(Has(r.out, "\r"));
}

TEST(UserInput, EditsThatChangeNothingSayUnchangedAndWriteNothing) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Base"}).rc, 0);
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
  EXPECT_EQ(ctl.Store(), store);
}

TEST(UserInput, EditingAnotherKeySetLeavesTheActiveOneAndTheModeAlone) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"profile", "add", "Base"}).rc, 0);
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
  ASSERT_EQ(ctl({"dpi", "set", "2", "1600", "--colour", "12AB3C"}).rc, 0);
  ASSERT_EQ(ctl({"pointer", "set", "--scroll", "page"}).rc, 0);
  const std::string shown = ctl({"show"}).out;
  EXPECT_TRUE(Has(shown, "1600 12AB3C,")) << shown;
  EXPECT_TRUE(Has(shown, "scroll page,")) << shown;
  EXPECT_TRUE(Has(ctl({"--json", "show"}).out, "\"colour\": \"12AB3C\"")) << ctl({"--json", "show"}).out;
  EXPECT_TRUE(Has(ctl({"dpi", "list"}).out, "  2  1600  12AB3C\n"));
}

}  // namespace
}  // namespace nimbrel::cli
