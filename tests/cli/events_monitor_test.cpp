// nimbrelctl monitor end to end over the virtual devices: the script's
// button presses come back as notification lines, plug events as plug lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CmdMonitor, ScriptedEventsArePrinted) {
  test::TempDir home;
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const std::string script = (home / "events.txt").string();
  std::ofstream(script) << "# a short session\n"
                           "press dpi\n"
                           "press mode\n"
                           "rate 3\n"
                           "unplug mouse\n"
                           "plug mouse\n"
                           "switch key 2\n"
                           "wait 10\n"
                           "jump around\n";
  std::ostringstream out, err;
  const int rc = Main({"--data-dir", (test::SourceDir() / "data").string(), "--simulate", "monitor", "--script",
                       script},
                      out, err);
  EXPECT_EQ(rc, 0) << err.str();
  const std::string o = out.str();
  EXPECT_TRUE(Has(o, "notification: DPI-")) << o;
  EXPECT_TRUE(Has(o, "mode: 2\n")) << o;
  EXPECT_TRUE(Has(o, "unplugged: USB#VID_258A&PID_1007")) << o;
  EXPECT_TRUE(Has(o, "plugged in: USB#VID_258A&PID_1007")) << o;
  EXPECT_TRUE(Has(o, "mouse: connected\n")) << o;
  EXPECT_TRUE(Has(err.str(), "line 9: unknown event: jump around")) << err.str();
}

// Without --simulate the hot-plug monitor runs on this machine's events (or
// says why it cannot) and the hub stops it at the end.
TEST(CmdMonitor, RealDevicesStartAndStopTheHotPlugMonitor) {
  test::TempDir home;
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  std::ostringstream out, err;
  const int rc = Main({"--data-dir", (test::SourceDir() / "data").string(), "--verbose", "monitor", "--seconds", "0"},
                      out, err);
  EXPECT_EQ(rc, 0) << err.str();
  const std::string e = err.str();
  EXPECT_TRUE(Has(e, "DeviceMonitor: kernel source") || Has(e, "DeviceMonitor: udev source") ||
              Has(e, "no hot-plug monitor, plug events are not seen"))
      << e;
}

TEST(CmdMonitor, ScriptNeedsTheSimulation) {
  std::ostringstream out, err;
  EXPECT_EQ(Main({"monitor", "--script", "x"}, out, err), 2);
  EXPECT_EQ(Main({"--simulate", "monitor", "--seconds", "soon"}, out, err), 2);
}

}  // namespace
}  // namespace nimbrel::cli
