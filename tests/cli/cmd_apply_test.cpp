#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

CtlResult Ctl(const test::TempDir& home, const std::vector<std::string>& args) { return RunCtl(home.path(), args); }

TEST(CmdApply, AppliesEveryBundledDeviceToTheVirtualSet) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  const CtlResult all = Ctl(home, {"--data-dir", data, "--simulate", "apply"});
  EXPECT_EQ(all.rc, 0) << all.err;
  EXPECT_EQ(all.out, "mouse: applied\nkeyboard: applied\npad: applied\n");
  EXPECT_NE(all.err.find("100%"), std::string::npos);

  const CtlResult pad = Ctl(home, {"--data-dir", data, "--simulate", "apply", "--device", "pad", "--flags", "0x1"});
  EXPECT_EQ(pad.rc, 0) << pad.err;
  EXPECT_EQ(pad.out, "pad: applied\n");
}

TEST(CmdApply, BadArgumentsAreRefusedWithWhatIsValid) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--device", "tablet"}, "--device takes mouse, keyboard, pad or all"},
      {{"--device"}, "--device needs a value"},
      {{"--flags", "zz"}, "--flags takes a number 0x0001 to 0xFFFF, not zz"},
      {{"--flags"}, "--flags needs a value"},
      {{"now"}, "unexpected now; apply takes [--device"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--data-dir", data, "--simulate", "apply"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CtlResult r = Ctl(home, args);
    EXPECT_EQ(r.rc, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing was applied";
  }
}

}  // namespace
}  // namespace nimbrel::cli
