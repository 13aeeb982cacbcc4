/*
 * Runs nimbrelctl devices on the simulated backend with the bundled data. It checks the text
 * report, the JSON listing, and the trace file in which each line names a step and the vid:pid it
 * touched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "base/file_io.h"
#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

CtlResult Ctl(const test::TempDir& home, const std::vector<std::string>& args) { return RunCtl(home.path(), args); }

TEST(CmdDevices, SimulatedDevicesAreFoundAndTraced) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  const std::string trace = (home / "t").string();
  const CtlResult r = Ctl(home, {"--data-dir", data, "--simulate", "--trace", trace, "devices"});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The simulated mouse reports sensor 0x3360 in mode 1.
  EXPECT_TRUE(Has(r.out, "mouse 258a:1007 (Vesk): found\n  sensor 0x3360, mode 1\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "current DPI level per mode (0-based): 1, 0, 3\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "keyboard 258a:0049 (Tarn): found\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "pad 258a:0050 (Pad): found\n")) << r.out;

  const auto bytes = ReadWholeFile(trace);
  ASSERT_TRUE(bytes.has_value());
  const std::string t(bytes->begin(), bytes->end());
  // The mouse's mode query with the slow firmware's 40 ms delay.
  EXPECT_TRUE(Has(t, "OPEN 258a:1007 cmd ok\n")) << t;
  // The slow firmware's 40 ms wait comes before both the SET and the GET of the mode query.
  EXPECT_TRUE(Has(t, "WAIT 40\nSET 258a:1007 050200000000\nWAIT 40\nGET 258a:1007 050201000000\n")) << t;
  EXPECT_TRUE(Has(t, "OPEN 258a:0050 general ok\nGET 258a:0050 30")) << t;
  EXPECT_TRUE(Has(t, "CLOSE 258a:1007 notify\n")) << t;
}

TEST(CmdDevices, JsonListsEveryDevice) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  const CtlResult r = Ctl(home, {"--data-dir", data, "--simulate", "devices", "--json"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"backend\": \"virtual\"")) << r.out;
  // JSON gives the sensor in decimal: 13152 is 0x3360.
  EXPECT_TRUE(Has(r.out, "\"sensor\": 13152,\n      \"mode\": 1,")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"dpiLevels\": [\n        1,\n        0,\n        3\n      ]")) << r.out;
  // No device may be missing in the simulated set.
  EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
}

// devices takes no argument, so an extra word is a usage error with code 2.
TEST(CmdDevices, RefusesExtraArguments) {
  test::TempDir home;
  const CtlResult r = Ctl(home, {"--simulate", "devices", "mouse"});
  EXPECT_EQ(r.rc, 2);
}

}  // namespace
}  // namespace nimbrel::cli
