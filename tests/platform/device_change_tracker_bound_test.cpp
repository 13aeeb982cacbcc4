// The hot-plug tracker keeps what each "add" reported until the "remove";
// removals that never come (a monitor buffer that overflowed) and devices
// that get a new path at every connection (uhid, Bluetooth) must not make
// it grow for as long as the program runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "platform/device_monitor.h"

namespace nimbrel {
namespace {

std::string UhidPath(int n) {
  char path[96];
  std::snprintf(path, sizeof path, "/sys/devices/virtual/misc/uhid/0003:258A:1007.%04X/hidraw/hidraw0", n);
  return path;
}

// The arrival names product 0050 while the path says 1007, so that a
// removal shows whether it was answered from what the tracker kept (0050)
// or from its own path (1007).
Uevent Add(int n) {
  Uevent e;
  e.action = "add";
  e.subsystem = "hidraw";
  e.syspath = UhidPath(n);
  e.parent_hid_id = "0003:0000258A:00000050";
  return e;
}
Uevent Remove(int n) {
  Uevent e;
  e.action = "remove";
  e.subsystem = "hidraw";
  e.syspath = UhidPath(n);
  return e;
}
// 0x0050: kept; 0x1007: forgotten; 0: not reported.
int RemovedPid(DeviceChangeTracker& tracker, int n) {
  const auto change = tracker.Take(Remove(n));
  return change && !change->arrived ? change->id.pid : 0;
}

TEST(DeviceChangeTrackerBound, LostRemovalsAndNewPathsStayWithinTheLimit) {
  struct Case {
    const char* what;
    bool present;     // what the file system says of every path
    int oldest_lost;  // how the first lost removal is answered at the end
  };
  const Case cases[] = {
      {"gone from sysfs: the lost ones are forgotten in one sweep", false, 0x1007},
      {"all still present: the oldest go", true, 0x1007},
  };
  for (const Case& c : cases) {
    DeviceChangeTracker tracker([&c](const std::string&) { return c.present; });
    constexpr int kConnections = 3000;
    for (int n = 0; n < kConnections; ++n) {
      ASSERT_TRUE(tracker.Take(Add(n))) << c.what;
      if (n % 4 != 3) {  // one removal in four is lost
        ASSERT_EQ(RemovedPid(tracker, n), 0x0050) << c.what;
      }
      ASSERT_LE(tracker.known(), DeviceChangeTracker::kKnownLimit) << c.what << ", connection " << n;
    }
    EXPECT_EQ(RemovedPid(tracker, kConnections - 1), 0x0050) << c.what << ": the newest is still known";
    EXPECT_EQ(RemovedPid(tracker, 3), c.oldest_lost) << c.what;
  }
}

TEST(DeviceChangeTrackerBound, DevicesStillPresentOutliveTheGoneOnes) {
  std::set<std::string> present;
  DeviceChangeTracker tracker([&present](const std::string& syspath) { return present.count(syspath) > 0; });
  for (int n = 0; n < 10; ++n) {  // plugged and staying
    present.insert(UhidPath(n));
    ASSERT_TRUE(tracker.Take(Add(n)));
  }
  for (int n = 10; n < 1000; ++n) ASSERT_TRUE(tracker.Take(Add(n)));  // their removals are lost
  EXPECT_LE(tracker.known(), DeviceChangeTracker::kKnownLimit);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(RemovedPid(tracker, n), 0x0050) << "device " << n;
}

}  // namespace
}  // namespace nimbrel
