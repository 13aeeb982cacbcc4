// OnDeviceChange: which device a name belongs to, rediscovery on arrival,
// release on removal and what happens when the last device is gone.
#include <gtest/gtest.h>

#include "devices/hid/device_change.h"
#include "devices/virtual/virtual_hid_access.h"
#include "hid/events_fixtures.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// FindDev returns the entries of `answers` in order, then kFound once they run out. Any kFound
// result restores handle 1.
class FakeDrv final : public CHidDrv {
 public:
  FakeDrv(HidAccess& access, Pacer& pacer) : CHidDrv(access, pacer) {}
  std::vector<Discovery> answers;  // what FindDev returns, in turn (then found)
  int finds = 0;
  std::uint32_t handle = 1;
  Discovery FindDev() override {
    const Discovery rc = finds < static_cast<int>(answers.size()) ? answers[finds] : Discovery::kFound;
    ++finds;
    if (rc == Discovery::kFound) handle = 1;
    return rc;
  }
  std::uint32_t GetHandle() override { return handle; }
  void ClearHandle() override { handle = 0; }
};

class PlugTest : public ::testing::Test {
 protected:
  // Mouse, keyboard and pad share one vendor id and differ by product id. Each has its own fake
  // driver, so removal and arrival can be checked per device.
  PlugTest() : mouse(access, pacer), keyboard(access, pacer), pad(access, pacer) {
    config.mouse = {0x258A, 0x0033};
    config.keyboard = {0x258A, 0x0049};
    config.pad = {0x258A, 0x0050};
    drivers.mouse = &mouse;
    drivers.keyboard = &keyboard;
    drivers.pad = &pad;
  }
  void Change(bool arrival, const std::string& name) { OnDeviceChange(arrival, name, config, drivers, pacer, view); }
  VirtualHidAccess access;
  TestPacer pacer;
  FakeDrv mouse, keyboard, pad;
  DeviceChangeConfig config;
  PlugDrivers drivers;
  test::RecordingView view;
  test::LogCapture log;
};

// Names are matched without regard to case. Product ids 1007 and 0028 count as the mouse whatever
// pid is configured, while 0033 matches only while it is the configured pid. Other vendors and the
// empty name match nothing.
TEST_F(PlugTest, MatchTexts) {
  struct Case {
    const char* name;
    std::uint16_t configured_pid;
    PlugMatch match;
  } cases[] = {
      {"\\\\?\\USB#VID_258A&PID_0033#6&1", 0x0033, PlugMatch::kMouse},
      {"\\\\?\\usb#vid_258a&pid_1007#x", 0x0033, PlugMatch::kMouse},  // M1 whatever is configured
      {"USB#VID_258A&PID_0028", 0x0033, PlugMatch::kMouse},
      {"USB#VID_258A&PID_0033", 0x1007, PlugMatch::kNone},  // M0 not formed: not the mouse
      {"USB#VID_258A&PID_0049#k", 0x0033, PlugMatch::kKeyboard},
      {"USB#VID_258A&PID_0050#p", 0x0033, PlugMatch::kPad},
      {"USB#VID_046D&PID_C077#other", 0x0033, PlugMatch::kNone},
      {"", 0x0033, PlugMatch::kNone},
  };
  for (const Case& c : cases) {
    config.mouse.pid = c.configured_pid;
    EXPECT_EQ(MatchDevice(c.name, config), c.match) << c.name;
  }
  // A cleared pad entry must not match a name that carries zero ids.
  config.pad = {};
  EXPECT_EQ(MatchDevice("USB#VID_0000&PID_0000", config), PlugMatch::kNone);
}

// Every try is preceded by a one-second wait, so two misses and a hit give three waits of 1000 ms
// and one SyncMode. kRefused stops after one try, and three misses give up without a sync.
TEST_F(PlugTest, MouseArrivalTriesThreeTimesASecondApart) {
  mouse.handle = 0;
  mouse.answers = {Discovery::kNotFound, Discovery::kNotFound, Discovery::kFound};
  Change(true, "USB#VID_258A&PID_1007#m");
  EXPECT_EQ(mouse.finds, 3);
  EXPECT_EQ(pacer.waits(), (std::vector<int>{1000, 1000, 1000}));
  EXPECT_EQ(view.syncs, 1);
  EXPECT_TRUE(log.Contains("Device MS IN"));

  mouse.finds = 0;
  mouse.answers = {Discovery::kRefused};  // refused: no more tries, no sync
  pacer.ClearWaits();
  Change(true, "USB#VID_258A&PID_1007#m");
  EXPECT_EQ(mouse.finds, 1);
  EXPECT_EQ(view.syncs, 1);

  mouse.finds = 0;
  mouse.answers = {Discovery::kNotFound, Discovery::kNotFound, Discovery::kNotFound};
  Change(true, "USB#VID_258A&PID_1007#m");
  EXPECT_EQ(mouse.finds, 3);
  EXPECT_EQ(view.syncs, 1);
}

// The pad waits 100 ms before each try, so one miss and a hit make two waits.
TEST_F(PlugTest, PadArrivalWaitsATenthOfASecond) {
  pad.answers = {Discovery::kNotFound, Discovery::kFound};
  Change(true, "USB#VID_258A&PID_0050");
  EXPECT_EQ(pacer.waits(), (std::vector<int>{100, 100}));
  EXPECT_TRUE(log.Contains("Device PAD IN"));
}

// Removing a device clears its handle. With ExitOnPlugOut set, the program exits only once no
// configured device still has a handle. Without it, TrayIcon 1 hides the main window and TrayIcon
// 2 does neither.
TEST_F(PlugTest, RemovalReleasesAndTheLastOneDecides) {
  config.ExitOnPlugOut = 1;
  Change(false, "USB#VID_258A&PID_1007");
  EXPECT_EQ(mouse.handle, 0u);
  EXPECT_EQ(view.exits, 0);  // keyboard and pad still there
  Change(false, "USB#VID_258A&PID_0049");
  Change(false, "USB#VID_258A&PID_0050");
  EXPECT_EQ(view.exits, 1);
  // An unrelated device leaving while none of ours is connected: exit too.
  Change(false, "USB#VID_046D&PID_C077");
  EXPECT_EQ(view.exits, 2);
  config.ExitOnPlugOut = 0;
  config.TrayIcon = 1;
  Change(false, "USB#VID_046D&PID_C077");
  EXPECT_EQ(view.hides, 1);
  config.TrayIcon = 2;
  Change(false, "USB#VID_046D&PID_C077");
  EXPECT_EQ(view.hides, 1);
  EXPECT_EQ(view.exits, 2);
}

// The 500 events alternate, with even ones as arrivals, and end on a removal at i = 499, so the
// mouse handle is 0. Keyboard and pad keep handle 1 throughout, so no exit happens.
TEST_F(PlugTest, StormOfPlugEventsStaysConsistent) {
  config.ExitOnPlugOut = 1;
  for (int i = 0; i < 500; ++i) {
    Change(i % 2 == 0, "USB#VID_258A&PID_1007");
  }
  EXPECT_EQ(mouse.handle, 0u);  // the last event was a removal
  Change(true, "USB#VID_258A&PID_1007");
  EXPECT_EQ(mouse.handle, 1u);
  EXPECT_EQ(view.exits, 0);  // keyboard and pad stayed
}

}  // namespace
}  // namespace nimbrel
