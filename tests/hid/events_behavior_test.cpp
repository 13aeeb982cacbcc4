// OnDeviceBehavior: what a notification report of the mouse does to the
// current profile and the window.
#include <gtest/gtest.h>

#include "devices/hid/device_events.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/hid_drv.h"
#include "devices/virtual/virtual_hid_access.h"
#include "hid/events_fixtures.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// Driver whose handle is a plain field: 1 stands for an open device. Setting it to 0, or calling
// ClearHandle, makes OnDeviceBehavior see a mouse without a handle.
class FakeMouseDrv final : public CHidDrv {
 public:
  FakeMouseDrv(HidAccess& access, Pacer& pacer) : CHidDrv(access, pacer) {}
  std::uint32_t handle = 1;
  std::uint32_t GetHandle() override { return handle; }
  void ClearHandle() override { handle = 0; }
};

// Builds the eight-byte notification the way the mouse sends it: report id 7, the mode, the DPI
// byte, a filler 0x55 at byte 3 that MouseNotificationOf drops, then w2 and the report-rate code.
// Each int is narrowed to one byte.
MouseNotification Report(int mode, int dpi, int w2 = 0, int rate = 0) {
  const std::array<std::uint8_t, 8> r{7, static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(dpi), 0x55,
                                      static_cast<std::uint8_t>(w2), static_cast<std::uint8_t>(rate), 0, 0};
  return MouseNotificationOf(r);
}

class BehaviorTest : public ::testing::Test {
 protected:
  // The text hook wraps each text id in angle brackets, so an expected mode text such as "<tc_ms7>
  // 2" shows which id was looked up.
  BehaviorTest() : drv(access, pacer) {
    config.sensor = 0x3360;
    config.MarkUsbRate = 1;
    config.text = [](std::string_view id) { return "<" + std::string(id) + ">"; };
  }
  // Runs the handler on the fixture's config, profile, driver, state and recording window. An
  // empty result means the report was refused.
  std::optional<NotificationTexts> Handle(const MouseNotification& w) {
    return OnDeviceBehavior(w, &config, &profile, &drv, &state, view);
  }
  VirtualHidAccess access;
  TestPacer pacer;
  FakeMouseDrv drv;
  BehaviorConfig config;
  test::FakeMouseProfile profile;
  MouseDeviceState state;
  test::RecordingView view;
  test::LogCapture log;
};

// Bytes 1, 2, 4 and 5 become the four fields, and byte 3 and the last two bytes are dropped. A
// report shorter than eight bytes gives an all-default notification.
TEST(BehaviorPacking, SkipsByteThree) {
  const std::array<std::uint8_t, 8> r{7, 2, 0x13, 0xEE, 0x44, 3, 9, 9};
  EXPECT_EQ(MouseNotificationOf(r), (MouseNotification{2, 0x13, 0x44, 3}));
  const std::array<std::uint8_t, 3> short_report{7, 1, 1};
  EXPECT_EQ(MouseNotificationOf(short_report), MouseNotification{});
}

// The low nibble of the DPI byte is a 1-based ordinal over the levels in use. With levels 0 and 1
// off, ordinal 1 lands on index 2, whose X is 1600 and Y is 1601, shown as "DPI-3".
TEST_F(BehaviorTest, LevelCountedOverTheLevelsInUse) {
  profile.modes[0].in_use[0] = profile.modes[0].in_use[1] = false;
  auto texts = Handle(Report(1, 0x01));
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->dpi, "DPI-3");
  EXPECT_EQ(texts->value, "X 1600");
  EXPECT_EQ(texts->y, "Y 1601");
  EXPECT_EQ(state.g_nCurDpiLevel[0], 2);
  EXPECT_EQ(view.dpi_levels, std::vector<int>{2});
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].dpi, "DPI-3");
}

// Whether X and Y get separate texts depends on both the sensor and ShowXY: sensor 0x3050 stays a
// bare value even with ShowXY set. Report(1, 2) picks ordinal 2, which is index 1, X 800.
TEST_F(BehaviorTest, ValueTextsBySensorAndShowXY) {
  struct Case {
    int sensor, show_xy;
    const char* value;
    const char* y;
  } cases[] = {{0x9800, 1, "X 800", "Y 801"}, {0x3389, 1, "X 800", "Y 801"}, {0x3360, 0, "800", ""},
               {0x3050, 1, "800", ""}};
  for (const Case& c : cases) {
    config.sensor = c.sensor;
    config.ShowXY = c.show_xy;
    auto texts = Handle(Report(1, 2));
    ASSERT_TRUE(texts) << std::hex << c.sensor;
    EXPECT_EQ(texts->value, c.value) << std::hex << c.sensor;
    EXPECT_EQ(texts->y, c.y) << std::hex << c.sensor;
  }
}

// Mode texts appear only with PopByte1 equal to 1. The firmware value then chooses between the
// plain mode text with its number and per-mode texts, and mode 3 under 0x10 gets none.
TEST_F(BehaviorTest, ModeTextRules) {
  struct Case {
    int pop_byte1, ms_fw, mode;
    const char* text;
  } cases[] = {{1, 0, 2, "<tc_ms7> 2"},  {1, 0x10, 1, "<tc_chiji17>"}, {1, 0x110, 2, "<tc_chiji19>"},
               {1, 0x10, 3, ""},         {0, 0, 2, ""},                {2, 0x10, 1, ""}};
  for (const Case& c : cases) {
    config.PopByte1 = c.pop_byte1;
    config.nMsFw = c.ms_fw;
    auto texts = Handle(Report(c.mode, 1));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->mode, c.text) << c.pop_byte1 << " " << c.ms_fw << " " << c.mode;
  }
}

// Mode 2 in the report is index 1. DPI ordinal 4 with every level in use is index 3, stored in the
// slot for mode index 1 while slot 0 stays 0.
TEST_F(BehaviorTest, ModeSwitchFollowsTheMouseAndStoresTheLevelByModeIndex) {
  profile.mode_index = 0;
  ASSERT_TRUE(Handle(Report(2, 4)));
  EXPECT_EQ(profile.mode_index, 1);
  EXPECT_EQ(view.mode_changes, std::vector<int>{1});
  EXPECT_EQ(state.g_nCurDpiLevel[1], 3);
  EXPECT_EQ(state.g_nCurDpiLevel[0], 0);
  EXPECT_TRUE(log.Contains("SwitchMode to 1"));
  ASSERT_TRUE(Handle(Report(2, 1)));  // same mode again: no rebuild
  EXPECT_EQ(view.mode_changes.size(), 1u);
}

// Rate code 3 is stored as 0x500 only while MarkUsbRate is set. With it cleared, code 1 leaves the
// stored rate alone.
TEST_F(BehaviorTest, ReportRateWithMarkUsbRate) {
  ASSERT_TRUE(Handle(Report(1, 1, 0, 3)));
  EXPECT_EQ(profile.modes[0].rate, 0x500);
  EXPECT_EQ(view.rates, std::vector<int>{0x500});
  config.MarkUsbRate = 0;
  ASSERT_TRUE(Handle(Report(1, 1, 0, 1)));
  EXPECT_EQ(profile.modes[0].rate, 0x500);
}

// Each refused report must leave the mode index at 0 and every mode's rate as it was. A bad rate
// code such as 7 still gives texts, but the code is only logged.
TEST_F(BehaviorTest, BadReportsAreIgnoredAndLogged) {
  struct Case {
    MouseNotification w;
    bool texts;
    const char* log;
  } cases[] = {
      {Report(1, 0), false, "OnDeviceBehavior  Buffer= 1 0 0 0"},
      {Report(0, 1), false, "mode number 0 ignored"},
      {Report(9, 1), false, "mode number 9 ignored"},
      {Report(1, 0x0F), false, "no DPI level 15 in use"},
      {Report(1, 0x70), false, "OnDeviceBehavior  Buffer= 1 70"},  // ordinal 0 in the low nibble
      {Report(1, 1, 0, 7), true, "report-rate code 7 ignored"},
  };
  for (const Case& c : cases) {
    const auto before = profile.modes;
    EXPECT_EQ(Handle(c.w).has_value(), c.texts) << c.log;
    EXPECT_TRUE(log.Contains(c.log)) << c.log;
    EXPECT_EQ(profile.mode_index, 0);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(profile.modes[m].rate, before[m].rate) << c.log;
  }
}

// A null config, profile or driver, or a driver with handle 0, makes the handler return nothing
// without changing the profile or showing anything.
TEST_F(BehaviorTest, NothingWithoutProfileDescriptionMouseOrHandle) {
  EXPECT_FALSE(OnDeviceBehavior(Report(1, 1), nullptr, &profile, &drv, &state, view));
  EXPECT_FALSE(OnDeviceBehavior(Report(1, 1), &config, nullptr, &drv, &state, view));
  EXPECT_FALSE(OnDeviceBehavior(Report(1, 1), &config, &profile, nullptr, &state, view));
  EXPECT_TRUE(log.Contains("pFile=0x"));
  drv.handle = 0;
  EXPECT_FALSE(Handle(Report(2, 1)));
  EXPECT_TRUE(log.Contains("589"));
  EXPECT_EQ(profile.mode_index, 0);
  EXPECT_TRUE(view.shown.empty());
}

// With Pop cleared the profile is still updated and texts are returned, but nothing is shown.
// Without a window or rate page, rate code 2 is not stored and the default 0x1000 remains.
TEST_F(BehaviorTest, NoNotificationWithoutPopOrWindow) {
  config.Pop = 0;
  ASSERT_TRUE(Handle(Report(1, 1)));
  EXPECT_TRUE(view.shown.empty());
  config.Pop = 1;
  view.pages = false;
  ASSERT_TRUE(Handle(Report(1, 1, 0, 2)));
  EXPECT_TRUE(view.shown.empty());
  EXPECT_EQ(profile.modes[0].rate, 0x1000);  // no rate page: not stored
}

// The monitor notice is only logged, with its numbers in hex: 0x12 prints as 12.
TEST(MonitorNotify, OnlyLogged) {
  test::LogCapture log;
  OnMonitorNotify(MonitorNotice{0x12, 0x03});
  EXPECT_TRUE(log.Contains("OnMonitorNotify  nMajor=12, nMinor=3"));
}

}  // namespace
}  // namespace nimbrel

#include "devices/hid/profile_mouse_view.h"
#include "model/profile_record.h"

namespace nimbrel {
namespace {

// Runs the handler on a real profile record through ProfileMouseView. Mode 3 has level 0 off, so
// ordinal 2 lands on index 2 (X 3000). Mode 3 has five levels in use, so ordinal 9 is refused and
// nCurMode stays 2.
TEST(BehaviorOnARecord, ModeLevelAndRateLandInTheMouseSection) {
  VirtualHidAccess access;
  TestPacer pacer;
  FakeMouseDrv drv(access, pacer);
  auto record = test::BehaviorRecord();
  MouseSection& ms = record->Mouse();
  ProfileMouseView view_of_record(ms);
  const BehaviorConfig config = test::BehaviorRecordConfig();
  MouseDeviceState state;
  test::RecordingView view;
  auto texts = OnDeviceBehavior(MouseNotificationOf(test::kMode3Level2Rate4), &config, &view_of_record, &drv, &state,
                                view);
  test::ExpectMode3Level2Rate4(texts, ms, state, view);
  EXPECT_FALSE(OnDeviceBehavior(Report(3, 9), &config, &view_of_record, &drv, &state, view));  // 5 levels in use
  EXPECT_EQ(static_cast<int>(ms.nCurMode), 2);
}

}  // namespace
}  // namespace nimbrel
