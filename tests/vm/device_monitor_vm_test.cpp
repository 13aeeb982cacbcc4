// The hot-plug monitor against the kernel's own events: a uhid device's
// hidraw node comes and goes, the monitor reports it with the device's ids,
// no event of a quick unplug/plug storm is lost, and the device hub finds
// the device again after a plug. The guest runs no udevd, so the monitor
// uses the "kernel" source there.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/device_hub.h"
#include "platform/device_monitor.h"
#include "support/test_support.h"
#include "vm/vm_fixture.h"

namespace nimbrel {
namespace {

using Clock = std::chrono::steady_clock;

// What the monitor reported, handed from its thread to the test.
class Reports {
 public:
  void Add(const DeviceChange& change) {
    std::lock_guard lock(mutex_);
    changes_.push_back(change);
    changed_.notify_all();
  }
  // Waits until `done` holds for the reports so far, at most `timeout`.
  bool WaitUntil(const std::function<bool(const std::vector<DeviceChange>&)>& done,
                 std::chrono::milliseconds timeout = vm::kNodeTimeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(changes_); });
  }
  bool WaitForCount(std::size_t n) {
    return WaitUntil([n](const std::vector<DeviceChange>& c) { return c.size() >= n; });
  }
  std::vector<DeviceChange> All() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<DeviceChange> changes_;
};

// The pad's plug events as "+" / "-", and whether each had the pad's ids and
// a name the device-change handler recognises.
std::string Pattern(const std::vector<DeviceChange>& changes, UsbId pad) {
  const std::string match = DeviceMatchText(pad.vid, pad.pid);
  std::string pattern;
  for (const DeviceChange& c : changes) {
    const bool ids = c.id.vid == pad.vid && c.id.pid == pad.pid && c.name.rfind(match, 0) == 0;
    pattern += ids ? (c.arrived ? '+' : '-') : '?';
  }
  return pattern;
}

std::string Repeat(const std::string& unit, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += unit;
  return all;
}

class DeviceMonitorVm : public vm::VmTest {
 protected:
  void SetUp() override {
    vm::VmTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pad = {vm.set.pad->vendor_id(), vm.set.pad->product_id()};
  }
  // Started after every device is there: the reports are the test's own.
  std::unique_ptr<DeviceMonitor> StartMonitor(std::function<void(const DeviceChange&)> also = {}) {
    auto monitor = std::make_unique<DeviceMonitor>([this, also](const DeviceChange& c) {
      reports.Add(c);
      if (also) also(c);
    });
    EXPECT_TRUE(monitor->Start());
    return monitor;
  }

  Reports reports;
  UsbId pad;
};

TEST_F(DeviceMonitorVm, RemovalAndArrivalWithTheDeviceIds) {
  const auto monitor = StartMonitor();
  EXPECT_EQ(monitor->source(), "kernel");

  ASSERT_TRUE(vm.Unplug(*vm.set.pad));
  ASSERT_TRUE(reports.WaitForCount(1));
  ASSERT_TRUE(vm.Plug(*vm.set.pad));
  ASSERT_TRUE(reports.WaitForCount(2));
  const auto all = reports.All();
  EXPECT_EQ(Pattern(all, pad), "-+");
  for (const DeviceChange& c : all) EXPECT_EQ(c.syspath.rfind("/sys/devices/virtual/misc/uhid/", 0), 0u) << c.syspath;
}

TEST_F(DeviceMonitorVm, UnplugPlugStormLosesNothing) {
  const auto monitor = StartMonitor();
  // Each step confirmed by the fixture's own monitor: exactly these events.
  constexpr int kConfirmed = 5;
  for (int i = 0; i < kConfirmed; ++i) {
    ASSERT_TRUE(vm.Unplug(*vm.set.pad));
    ASSERT_TRUE(vm.Plug(*vm.set.pad));
  }
  ASSERT_TRUE(reports.WaitForCount(2 * kConfirmed));
  EXPECT_EQ(Pattern(reports.All(), pad), Repeat("-+", kConfirmed));

  // Then as fast as uhid takes it. The kernel adds a device on a worker, so
  // a destroy may cancel an add before it happened (then neither event
  // comes); every event that does come is paired, in order, and the storm
  // ends with the device plugged: removals and arrivals balance.
  constexpr int kQuick = 25;
  for (int i = 0; i < kQuick; ++i) {
    vm.ServerOf(*vm.set.pad).Destroy();
    ASSERT_EQ(vm.ServerOf(*vm.set.pad).Create(), 0);
  }
  // Balanced is not yet settled: the kernel's workers may still be adding
  // and removing, so the count must also hold still for a while.
  const auto balanced = [&](const std::vector<DeviceChange>& all) {
    const auto arrivals = std::count_if(all.begin(), all.end(), [](const DeviceChange& c) { return c.arrived; });
    return all.size() > 2 * kConfirmed && 2 * arrivals == static_cast<long>(all.size());
  };
  bool settled = false;
  for (int round = 0; round < 20 && !settled; ++round) {
    if (!reports.WaitUntil(balanced)) break;
    const std::size_t seen = reports.All().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    settled = reports.All().size() == seen;
  }
  const std::string pattern = Pattern(reports.All(), pad);
  ASSERT_TRUE(settled) << pattern;
  EXPECT_EQ(pattern, Repeat("-+", static_cast<int>(pattern.size() / 2)));

  // Still alive and still right after the storm.
  const std::size_t before = reports.All().size();
  ASSERT_TRUE(vm.Unplug(*vm.set.pad));
  ASSERT_TRUE(reports.WaitForCount(before + 1));
  EXPECT_EQ(Pattern(reports.All(), pad).back(), '-');
}

// The hub's side: only the pad configured, the monitor attached to the hub.
class PlugView final : public DeviceEventView {
 public:
  void PlugEvent(std::string_view, bool arrived) override { (arrived ? arrivals : removals) += 1; }
  int arrivals = 0;
  int removals = 0;
};

TEST_F(DeviceMonitorVm, HubFindsThePadAgainAfterPlug) {
  GlobalSettings g;
  g.nPadFw = kPadFwPad;
  g.nExitOnPlugOut = 0;
  DeviceDescriptions d;
  d.Pad.VID = pad.vid;
  d.Pad.PID = pad.pid;
  test::RecordingPrompts prompts;
  PlugView view;
  DeviceHub hub(vm.access, vm.pacer, vm.pacer, prompts, g, d, BehaviorConfig{}, view);
  auto monitor = std::make_unique<DeviceMonitor>(
      [&hub](const DeviceChange& c) { hub.PostDeviceChange(c.name, c.arrived); });
  ASSERT_TRUE(monitor->Start());
  hub.AttachHotPlugSource(std::move(monitor));
  hub.Start();
  CDrvPad* driver = hub.Drivers().pad();
  ASSERT_NE(driver, nullptr);
  EXPECT_NE(driver->GetHandle(), 0u);

  // The main thread's pump: handles what the monitor posted until `done`.
  const auto pump = [&](const std::function<bool()>& done) {
    const auto deadline = Clock::now() + vm::kNodeTimeout;
    while (!done() && Clock::now() < deadline) {
      while (auto m = hub.Queue().Take()) hub.Dispatch(*m);
      if (done()) break;
      pollfd fd{hub.Queue().Fd(), POLLIN, 0};
      ::poll(&fd, 1, 100);
    }
    return done();
  };
  ASSERT_TRUE(vm.Unplug(*vm.set.pad));
  ASSERT_TRUE(pump([&] { return view.removals == 1; }));
  EXPECT_EQ(driver->GetHandle(), 0u);

  ASSERT_TRUE(vm.Plug(*vm.set.pad));
  ASSERT_TRUE(pump([&] { return view.arrivals == 1; }));
  EXPECT_NE(driver->GetHandle(), 0u);
  EXPECT_TRUE(hub.Drivers().pad()->PadGetData().has_value());
  hub.Shutdown();
}

}  // namespace
}  // namespace nimbrel
