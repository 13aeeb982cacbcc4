// nimbrelctl monitor end to end over the virtual devices: the script's
// button presses come back as notification lines, plug events as plug lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "support/combo_product.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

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
  EXPECT_EQ(rc, 2) << err.str();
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

TEST(CmdMonitor, SwitchKeyChoosesTheKeySetOfModeTwoAndItIsSaved) {
  test::TempDir home;
  const std::string product = test::WriteComboProduct(home.path()).string();
  const std::string script = (home / "keys.txt").string();
  std::ofstream(script) << "switch key 3\n"
                           "switch key 3\n"  // the same key again: nothing to change
                           "switch key 4\n";
  const CtlResult r = RunCtl(home.path(), {"--data-dir", product, "--simulate", "monitor", "--script", script});
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_TRUE(Has(r.out, "key set: 2 (mode 2)\nmode: 2\n") || Has(r.out, "mode: 2\nkey set: 2 (mode 2)\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "mouse apply: applied\n")) << r.out;
  EXPECT_EQ(r.out.find("key set:"), r.out.rfind("key set:")) << r.out;
  EXPECT_TRUE(Has(r.err, "line 3: switch key 1, 2 or 3 expected")) << r.err;
  // Saved as the window saves at exit: the next start reads key set 2 for
  // the second mode.
  const CtlResult keys = RunCtl(home.path(), {"--data-dir", product, "key", "list", "--mode", "2"});
  EXPECT_TRUE(Has(keys.out, "Mode 2, key set 2:")) << keys.out << keys.err;
}

TEST(CmdMonitor, SwitchKeyWithoutSwitchKeysIsRefused) {
  test::TempDir home;
  const std::string script = (home / "keys.txt").string();
  std::ofstream(script) << "switch key 1\n";
  const CtlResult r = RunCtl(home.path(), {"--data-dir", (test::SourceDir() / "data").string(), "--simulate",
                                           "monitor", "--script", script});
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_TRUE(Has(r.err, "line 1: no switch keyboard")) << r.err;
}

// Each of these scripts is endless or binary: the read stops at its bound
// and the command says why, instead of running out of memory.
TEST(CmdMonitor, AScriptIsReadWithinBounds) {
  test::TempDir home;
  const std::string longline = (home / "long.txt").string();
  std::ofstream(longline) << "press dpi\n" << std::string(5000, 'x') << "\n";
  const std::string many = (home / "many.txt").string();
  {
    std::ofstream out(many);
    for (int i = 0; i < 100001; ++i) out << "#\n";
  }
  struct Case {
    std::string path;
    const char* reason;
  };
  for (const Case& c : {Case{"/dev/zero", "is longer than 1024 characters"},
                        Case{"/dev/urandom", "is longer than"}, Case{longline, "line 2 of"},
                        Case{many, "has more than 100000 lines"}}) {
    SCOPED_TRACE(c.path);
    const CtlResult r = RunCtl(home.path(), {"--data-dir", (test::SourceDir() / "data").string(), "--simulate",
                                             "monitor", "--script", c.path});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Has(r.err, c.reason)) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(CmdMonitor, ScriptNeedsTheSimulation) {
  std::ostringstream out, err;
  EXPECT_EQ(Main({"monitor", "--script", "x"}, out, err), 2);
  EXPECT_EQ(Main({"--simulate", "monitor", "--seconds", "soon"}, out, err), 2);
}

}  // namespace
}  // namespace nimbrel::cli
