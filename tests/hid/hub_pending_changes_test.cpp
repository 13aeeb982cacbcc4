// Plug events wait for the main thread in the hub; while an arrival blocks
// the main thread (three one-second tries) a flaky cable or a dock can post
// far more. What waits is bounded: the newest event of a device supersedes
// its older ones, and beyond that the oldest event goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/pacer.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/device_hub.h"
#include "devices/virtual/virtual_demo_set.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

constexpr const char* kPadName = "USB#VID_258a&PID_0050#/sys/devices/pci0000:00/usb1/1-2";

class PlugView final : public DeviceEventView {
 public:
  void PlugEvent(std::string_view, bool arrived) override { seen.push_back(arrived); }
  std::vector<bool> seen;
};

class HubPendingChanges : public ::testing::Test {
 protected:
  // Only the pad: its arrivals and removals are all the handler does.
  static VirtualDemoSet PadOnly() {
    VirtualDemoIds ids;
    ids.mouse_product_id = 0;
    ids.keyboard = VirtualKeyboardFamily::kNone;
    return MakeVirtualDemoSet(ids);
  }
  static GlobalSettings PadSettings() {
    GlobalSettings g;
    g.nPadFw = kPadFwPad;
    return g;
  }
  static DeviceDescriptions PadDescription() {
    DeviceDescriptions d;
    d.Pad.VID = 0x258A;
    d.Pad.PID = 0x0050;
    return d;
  }
  void Pump() {
    while (auto m = hub.Queue().Take()) hub.Dispatch(*m);
  }

  VirtualDemoSet set = PadOnly();
  GlobalSettings g = PadSettings();
  DeviceDescriptions d = PadDescription();
  InstantPacer pacer;
  test::RecordingPrompts prompts;
  PlugView view;
  DeviceHub hub{*set.access, pacer, pacer, prompts, g, d, BehaviorConfig{}, view};
};

TEST_F(HubPendingChanges, TheNewestEventOfABurstDecides) {
  ASSERT_EQ(hub.Start(), 4);
  for (const bool last_arrived : {false, true}) {
    test::LogCapture log;
    // A thousand events of the pad before the main thread looks; the last
    // one decides whether the pad is held.
    for (int i = 0; i < 1000; ++i) hub.PostDeviceChange(kPadName, (i % 2 == 1) == last_arrived);
    view.seen.clear();
    Pump();
    ASSERT_FALSE(view.seen.empty());
    EXPECT_LE(view.seen.size(), DeviceHub::kPendingChangeLimit);
    EXPECT_EQ(view.seen.back(), last_arrived);
    EXPECT_EQ(hub.Drivers().pad()->GetHandle() != 0, last_arrived);
    EXPECT_TRUE(log.Contains("plug events waiting"));
  }
}

TEST_F(HubPendingChanges, ManyDevicesDropTheOldestEvents) {
  ASSERT_EQ(hub.Start(), 4);
  test::LogCapture log;
  // Arrivals of devices nobody configured (a dock's hub, its network card,
  // ...), then the pad leaves: that removal is the newest and is handled.
  for (int i = 0; i < 500; ++i) {
    hub.PostDeviceChange("USB#VID_0bda&PID_" + std::to_string(1000 + i) + "#/sys/devices/pci0000:00/usb2/2-1", true);
  }
  hub.PostDeviceChange(kPadName, false);
  Pump();
  const auto lines = log.lines();
  const auto arrivals = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("arrive device:") != std::string::npos;
  });
  EXPECT_LE(static_cast<std::size_t>(arrivals), DeviceHub::kPendingChangeLimit);
  EXPECT_EQ(view.seen, std::vector<bool>{false});
  EXPECT_EQ(hub.Drivers().pad()->GetHandle(), 0u);
}

}  // namespace
}  // namespace nimbrel
