// The exit codes of nimbrelctl across commands: 2 when the command line
// cannot be read, 1 when a value is refused or something fails, and
// nothing saved either way.
#include <gtest/gtest.h>

#include "cli/cli_test_util.h"

namespace nimbrel::cli {
namespace {

TEST(ExitCodes, UsageErrorsAreTwoAndRefusalsOne) {
  BundledCtl ctl;
  ASSERT_EQ(ctl({"key", "set", "3", "middle"}).rc, 0);
  // Snapshot of the store after one successful set; the non-empty check means that every
  // comparison in the loop is made against real saved bytes.
  const auto before = ctl.Store();
  ASSERT_FALSE(before.empty());
  // Each case pairs an argument list with its expected exit code: 2 for a command line that cannot
  // be read (no command, an unknown command, flag or word, an extra or missing argument), and 1
  // for a well-formed command whose value is refused, such as group 99 or an unknown key name.
  const struct {
    std::vector<std::string> args;
    int rc;
  } cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"--nope", "info"}, 2},
      {{"info", "extra"}, 2},
      {{"apply", "--device", "tablet"}, 2},
      {{"kb", "frob", "1"}, 2},
      {{"kb", "light", "set", "0", "--colour", "red"}, 2},
      {{"kb", "group", "x"}, 2},
      {{"kb", "group", "99"}, 1},
      {{"kb", "key", "set", "Esc", "warp"}, 2},
      {{"kb", "key", "set", "NoSuchKey", "left"}, 1},
      {{"pad", "light", "set"}, 2},
      {{"pad", "light", "set", "nonsense"}, 1},
      {{"pad", "light", "set", "0", "--brightness", "30"}, 1},
      {{"bullet", "make", "B", "many", "1", "1", "0", "1"}, 2},
      {{"bullet", "make", "B", "0", "1", "1", "0", "1"}, 1},
      {{"profile", "select", "No such profile"}, 1},
      {{"rate", "set", "333", "--apply", "--mode"}, 2},
  };
  for (const auto& c : cases) {
    const CtlResult r = ctl(c.args);
    std::string line;
    // Joins the arguments into one line so that a failing expectation names the command it came
    // from.
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(r.rc, c.rc) << line << ": " << r.err;
    // Every case, whether code 1 or code 2, must explain itself on stderr.
    EXPECT_FALSE(r.err.empty()) << line;
    EXPECT_EQ(ctl.Store(), before) << line;
  }
  // Mode 1 is expected to be stored already, so setting it again succeeds with 0 and reports the
  // setting as unchanged rather than as an error.
  const CtlResult unchanged = ctl({"mode", "set", "1"});
  EXPECT_EQ(unchanged.rc, 0) << unchanged.err;
  EXPECT_EQ(unchanged.out, "Unchanged.\n");
}

}  // namespace
}  // namespace nimbrel::cli
