#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

struct CtlResult {
  int rc;
  std::string out, err;
};

CtlResult Ctl(const test::TempDir& home, std::vector<std::string> args) {
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  std::ostringstream out, err;
  const int rc = Main(args, out, err);
  return {rc, out.str(), err.str()};
}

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

}  // namespace
}  // namespace nimbrel::cli
