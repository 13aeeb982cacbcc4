// The keyboard monitor over the virtual switch keyboard: key-switch reports
// become SwitchKey events with the key table; an unplugged keyboard's failing
// handle is retried 20 ms apart, never in a busy loop; an arrival closes
// the old handle before it opens the new one; a stop ends a blocked read.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/recording_events.h"
#include "devices/hid/hid_drv.h"
#include "devices/hid/hid_trace.h"
#include "devices/hid/kb_monitor.h"
#include "devices/virtual/virtual_demo_set.h"
#include "hid/events_fixtures.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::RecordingEvents;

constexpr std::array<std::uint8_t, 3> kKeys = {0x70, 0x71, 0x72};

// A pacer whose waits block until the test lets them go, so that a test
// can count exactly how often the thread waited.
class GatedPacer final : public Pacer {
 public:
  void Wait(int milliseconds) override {
    std::unique_lock lock(mutex_);
    waits_.push_back(milliseconds);
    const std::size_t mine = waits_.size();
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || released_ >= mine; });
  }
  // Blocks until `count` waits have begun; their lengths.
  std::vector<int> WaitEntered(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waits_.size() >= count; });
    return waits_;
  }
  void Release(std::size_t count) {
    std::lock_guard lock(mutex_);
    released_ += count;
    changed_.notify_all();
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> waits_;
  std::size_t released_ = 0;
  bool open_ = false;
};

VirtualDemoSet SwitchSet() {
  VirtualDemoIds ids;
  ids.switch_keyboard = VirtualKeyboardFamily::kTarn;  // 258a:0016 beside the keyboard
  return MakeVirtualDemoSet(ids);
}

TEST(KbMonitorReportTest, OnlyMarkedReportsOfTheThreeKeysSelectATable) {
  struct Case {
    std::vector<std::uint8_t> report;
    std::optional<int> table;
  };
  const Case cases[] = {
      {{2, 0x70, 0x30}, 0},
      {{2, 0x71, 0x30}, 1},
      {{2, 0x72, 0x30}, 2},
      {{2, 0x73, 0x30}, std::nullopt},  // not a switch key
      {{2, 0x70, 0x31}, std::nullopt},  // another consumer key
      {{3, 0x70, 0x30}, std::nullopt},  // wrong report id
      {{2, 0x70}, std::nullopt},        // short
      {{2, 0x00, 0x30}, std::nullopt},  // code 0 names no key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KbMonitorReport(c.report, kKeys), c.table) << int(c.report.size() > 1 ? c.report[1] : 0);
  }
  // An unset third key never matches code 0.
  EXPECT_EQ(KbMonitorReport(std::vector<std::uint8_t>{2, 0, 0x30}, {0x70, 0x71, 0}), std::nullopt);
}

class KbMonitorTest : public ::testing::Test {
 protected:
  VirtualDemoSet set = SwitchSet();
  RecordingEvents sink;
  GatedPacer pacer;
  test::LogCapture log;
};

TEST_F(KbMonitorTest, SwitchKeysBecomeMessagesOtherReportsAreIgnored) {
  KbMonitor monitor(*set.access, sink, pacer, kKeys);
  ASSERT_TRUE(monitor.Open());
  monitor.Start();
  ASSERT_TRUE(set.switch_keyboard->QueueSwitchReport(2, 0x70, 0x31));
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x99));
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x72));
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x71));
  const auto posts = sink.WaitFor(2);
  monitor.Stop();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts, (std::vector<Event>{SwitchKey{2}, SwitchKey{1}}));
  EXPECT_TRUE(log.Contains("KbMonitor Thread Start..."));
  EXPECT_TRUE(log.Contains("Buffer= 72 30, NumberOfBytesRead=3"));
  EXPECT_TRUE(log.Contains("report 2 70 31 of 3 bytes ignored"));
  EXPECT_TRUE(log.Contains("report 2 99 30 of 3 bytes ignored"));
  EXPECT_TRUE(log.Contains("Thread exit!"));
}

// A report that is already waiting when the read begins completes it at
// once: the "2 Buffer=" line.
TEST_F(KbMonitorTest, AReportWaitingBeforeTheReadLogsTheAtOnceLine) {
  KbMonitor monitor(*set.access, sink, pacer, kKeys);
  ASSERT_TRUE(monitor.Open());
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x70));
  monitor.Start();
  const auto posts = sink.WaitFor(1);
  monitor.Stop();
  ASSERT_EQ(posts.size(), 1u);
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("2 Buffer= 70 30, NumberOfBytesRead=3", 0) == 0;
  }));
}

// Only the two fixed ids carry the key-switch collection: a keyboard under
// any other id is never opened, so its matrix is never put into the
// key-switch state.
TEST_F(KbMonitorTest, OpenTriesTheAlternativeIdAndNoOther) {
  VirtualDemoIds ids;
  ids.switch_keyboard = VirtualKeyboardFamily::kTarn;
  ids.switch_product_id = kKbMonitorPidAlt;
  VirtualDemoSet alt = MakeVirtualDemoSet(ids);
  KbMonitor a(*alt.access, sink, pacer, kKeys);
  EXPECT_TRUE(a.Open());

  ids.switch_product_id = 0x0049;  // the keyboard itself carries the keys
  ids.switch_vendor_id = ids.keyboard_vendor_id;
  VirtualDemoSet own = MakeVirtualDemoSet(ids);
  KbMonitor b(*own.access, sink, pacer, kKeys);
  EXPECT_FALSE(b.Open());
  EXPECT_FALSE(b.IsOpen());
  EXPECT_TRUE(log.Contains("OpenKbMonitor: no key-switch collection found"));
  EXPECT_EQ(own.switch_keyboard->OpenHandleCount(), 0);
}

TEST_F(KbMonitorTest, UnplugWhileReadingWaitsTwentyMsPerFailedReadAndArrivalReopens) {
  KbMonitor monitor(*set.access, sink, pacer, kKeys);
  ASSERT_TRUE(monitor.Open());
  monitor.Start();
  set.switch_keyboard->Unplug();  // the blocked read fails, and every read after it
  // Each failed read is followed by exactly one 20 ms wait: while a wait is
  // held, no further read happens.
  EXPECT_EQ(pacer.WaitEntered(1), std::vector<int>{20});
  pacer.Release(1);
  EXPECT_EQ(pacer.WaitEntered(2), (std::vector<int>{20, 20}));
  pacer.Release(1);
  EXPECT_EQ(pacer.WaitEntered(3), (std::vector<int>{20, 20, 20}));
  // The arrival: the old handle is let go while the thread waits, the new
  // one replaces it.
  set.switch_keyboard->Plug();
  ASSERT_TRUE(monitor.Open());
  pacer.Open();
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x70));
  const auto posts = sink.WaitFor(1);
  monitor.Stop();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0], Event{SwitchKey{0}});
  // The failure is logged once, not once per retry.
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("KbMonitor: read failed") != std::string::npos; }),
            1);
}

TEST_F(KbMonitorTest, ArrivalClosesTheOldHandleBeforeOpeningTheNew) {
  test::TempDir dir;
  const auto path = dir / "trace.txt";
  TracingHidAccess traced(*set.access, TransferTrace::Create(path));
  KbMonitor monitor(traced, sink, pacer, kKeys);
  ASSERT_TRUE(monitor.Open());
  monitor.Start();  // blocks in a read on the first handle
  ASSERT_TRUE(monitor.Open());
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x71));
  EXPECT_EQ(sink.WaitFor(1).size(), 1u);
  monitor.Stop();
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.find("monitor") != std::string::npos) lines.push_back(line);
  }
  const std::vector<std::string> expected = {"OPEN 258a:0016 monitor ok", "CLOSE 258a:0016 monitor",
                                             "OPEN 258a:0016 monitor ok"};
  EXPECT_EQ(lines, expected);
}

TEST_F(KbMonitorTest, StopEndsABlockedReadAndAThreadWithoutHandle) {
  {
    KbMonitor monitor(*set.access, sink, pacer, kKeys);
    ASSERT_TRUE(monitor.Open());
    monitor.Start();
    monitor.Stop();  // returns although the read waits for a report
    monitor.Stop();
    EXPECT_FALSE(monitor.Running());
    EXPECT_TRUE(monitor.IsOpen());
    // Started again with the same handle, it reads again.
    monitor.Start();
    ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(0x72));
    EXPECT_EQ(sink.WaitFor(1).size(), 1u);
  }
  KbMonitor idle(*set.access, sink, pacer, kKeys);
  idle.Start();  // no handle: sleeps until one is opened
  idle.Stop();
  EXPECT_FALSE(idle.Running());
}

// A mouse driver that records the modes sent to it.
class ModeDrv final : public CHidDrv {
 public:
  ModeDrv(HidAccess& access, Pacer& pacer) : CHidDrv(access, pacer) {}
  std::uint32_t GetHandle() override { return 1; }
  void ClearHandle() override {}
  int SetMode(int mode, int, int) override {
    sent.push_back(mode);
    return refuse ? 0 : 1;
  }
  std::vector<int> sent;
  bool refuse = false;
};

TEST(OnSwitchKeyModeTest, SetsTheTableOfModeTwoAppliesAndSwitchesTheMode) {
  struct Case {
    const char* name;
    int mode_index, key_table;
    int table;  // the SwitchKey event's
    bool changed;
    int key_table_after, mode_after;
    std::vector<int> sent;  // modes sent to the mouse
  };
  const Case cases[] = {
      {"from mode 1", 0, 0, 2, true, 2, 1, {1}},
      {"same table in mode 1", 0, 2, 2, true, 2, 1, {1}},  // the table is set, the mode switched
      {"mode 2, other table", 1, 0, 1, true, 1, 1, {}},
      {"mode 2, same table", 1, 1, 1, false, 1, 1, {}},
      {"table out of range", 0, 0, 3, false, 0, 0, {}},
      {"table below range", 0, 0, -1, false, 0, 0, {}},
  };
  VirtualDemoSet set = MakeVirtualDemoSet();
  TestPacer pacer;
  for (const Case& c : cases) {
    test::FakeMouseProfile profile;
    profile.mode_index = c.mode_index;
    profile.key_table = c.key_table;
    test::RecordingView view;
    ModeDrv mouse(*set.access, pacer);
    std::vector<ApplyFlags> applies;
    const bool changed =
        OnSwitchKeyMode(SwitchKey{c.table}, &profile, &mouse, [&](ApplyFlags nFlag) { applies.push_back(nFlag); }, view);
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_EQ(profile.key_table, c.key_table_after) << c.name;
    EXPECT_EQ(profile.mode_index, c.mode_after) << c.name;
    EXPECT_EQ(mouse.sent, c.sent) << c.name;
    EXPECT_EQ(applies, c.changed ? std::vector<ApplyFlags>{kKeySwitchApplyFlags} : std::vector<ApplyFlags>{}) << c.name;
    EXPECT_EQ(view.key_tables, c.changed ? std::vector<int>{c.key_table_after} : std::vector<int>{}) << c.name;
    EXPECT_EQ(view.mode_changes, c.sent) << c.name;
  }
  test::RecordingView view;
  EXPECT_FALSE(OnSwitchKeyMode(SwitchKey{1}, nullptr, nullptr, {}, view));
}

TEST(SwitchModeTest, SendsTheModeAndLogsARefusal) {
  VirtualDemoSet set = MakeVirtualDemoSet();
  TestPacer pacer;
  test::LogCapture log;
  test::FakeMouseProfile profile;
  test::RecordingView view;
  ModeDrv mouse(*set.access, pacer);
  mouse.refuse = true;
  SwitchMode(2, true, profile, &mouse, view);
  EXPECT_EQ(profile.mode_index, 2);
  EXPECT_EQ(mouse.sent, std::vector<int>{2});
  EXPECT_TRUE(log.Contains("SwitchMode to 2"));
  EXPECT_TRUE(log.Contains("SetMode err=0x"));
  SwitchMode(3, true, profile, &mouse, view);  // no such mode
  EXPECT_EQ(profile.mode_index, 2);
  EXPECT_EQ(view.mode_changes, std::vector<int>{2});
}

TEST(SyncModeTest, AdoptsTheReportedModeNumber) {
  struct Case {
    int reported, before, after;
    bool rebuilt;
  };
  const Case cases[] = {{2, 0, 1, true}, {1, 0, 0, false}, {0xFF, 2, 2, false}, {-1, 2, 2, false}, {4, 0, 0, false}};
  for (const Case& c : cases) {
    test::FakeMouseProfile profile;
    profile.mode_index = c.before;
    test::RecordingView view;
    SyncMode(c.reported, &profile, view);
    EXPECT_EQ(profile.mode_index, c.after) << c.reported;
    EXPECT_EQ(view.mode_changes.size(), c.rebuilt ? 1u : 0u) << c.reported;
  }
  test::RecordingView view;
  SyncMode(2, nullptr, view);  // no profile: only the log line
  EXPECT_TRUE(view.mode_changes.empty());
}

}  // namespace
}  // namespace nimbrel
