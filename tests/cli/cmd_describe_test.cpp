/*
 * Runs nimbrelctl describe in-process on the bundled data and on a hand-written broken cfg.ini, in
 * text and JSON. It checks that the bundled description has no messages and prints the expected
 * sensor, key and device lines. It also checks that a broken description's messages appear both in
 * the printout and on stderr, and that a missing data folder exits 1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

struct Result {
  int rc;
  std::string out, err;
};

// The per-user folder points at the temporary home, and the keyboard layout is pinned to us, so
// the printed key labels do not depend on the machine running the test.
Result Describe(const test::TempDir& home, const fs::path& data, bool json) {
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  ::setenv("XKB_DEFAULT_LAYOUT", "us", 1);
  std::vector<std::string> args = {"--data-dir", data.string(), "describe"};
  // --json goes in front of the other arguments, as a global option.
  if (json) args.insert(args.begin(), "--json");
  std::ostringstream out, err;
  const int rc = Main(args, out, err);
  return {rc, out.str(), err.str()};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CmdDescribe, BundledDataPrintsNoMessage) {
  test::TempDir home;
  const fs::path data = test::SourceDir() / "data";
  const Result text = Describe(home, data, false);
  EXPECT_EQ(text.rc, 0);
  EXPECT_EQ(text.err, "");
  EXPECT_TRUE(Has(text.out, "Messages: (none)\n")) << text.out;
  EXPECT_TRUE(Has(text.out, "SENSOR_1: sensor 0x3360 (current), modes 3, keys 16"));
  EXPECT_TRUE(Has(text.out, "      K9 matrix 9 0x00060321 0x020000A1 Ctrl + Shift + C\n"));
  EXPECT_TRUE(Has(text.out, "      K12 matrix 12 0x00000142 0x080000A6 "));  // snipe: lock code 1 of the sensor
  EXPECT_TRUE(Has(text.out, "Keyboard: VID 0x258A PID 0x0049"));
  EXPECT_TRUE(Has(text.out, "  K97 matrix 96 LED 96 Fn -1 0x20000000 Fn\n"));
  EXPECT_TRUE(Has(text.out, "Pad: VID 0x258A PID 0x0050"));

  const Result json = Describe(home, data, true);
  EXPECT_EQ(json.rc, 0);
  EXPECT_EQ(json.err, "");
  EXPECT_TRUE(Has(json.out, "\"messages\": []")) << json.out.substr(json.out.size() - 200);
  // JSON prints the sensor in decimal, so 0x3360 is compared as 13152.
  EXPECT_TRUE(Has(json.out, "\"currentSensor\": " + std::to_string(0x3360)));
  EXPECT_TRUE(Has(json.out, "\"keyCount\": 104"));
  EXPECT_TRUE(Has(json.out, "\"fnIndex\": 0"));
}

TEST(CmdDescribe, ListsTheMessagesOfABrokenDescription) {
  test::TempDir home, data;
  data.Write("cfg.ini",
             "[OPT]\nappdir=N\nMacProtocol=1\nMsFw=1\nPadFw=40\n"
             "[MS]\nSensor=13152\n[SENSOR_1]\nSensor=13152\nDPI=1,2\n[PAD]\nptEft1=1\n");
  const Result r = Describe(home, data.path(), false);
  // A description with load messages still exits 0; the messages are part of the output.
  EXPECT_EQ(r.rc, 0);
  // Sensor=13152 in the written file is the 0x3360 the warning prints.
  EXPECT_TRUE(Has(r.out, "  Warning: DPI != DM., sensor=0x3360\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "  Error: Wrong POINT num\n"));
  EXPECT_TRUE(Has(r.err, "Warning: DPI != DM., sensor=0x3360\n"));
  // No KbFw line is written, so no keyboard block appears.
  EXPECT_FALSE(Has(r.out, "Keyboard:"));
}

TEST(CmdDescribe, MissingDataFolder) {
  test::TempDir home;
  const Result r = Describe(home, home / "none", false);
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "product data folder not found"));
}

}  // namespace
}  // namespace nimbrel::cli
