// The hub and its hot-plug source: events posted from the source's thread
// reach OnDeviceChange on the main thread, and shutdown stops and joins the
// source before anything else, so that no event is posted to a hub that is
// being torn down.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/device_hub.h"
#include "devices/virtual/virtual_demo_set.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

constexpr const char* kPadName = "USB#VID_258a&PID_0050#/sys/devices/virtual/misc/uhid/0003:258A:0050.0001";

class PlugView final : public DeviceEventView {
 public:
  void PlugEvent(std::string_view, bool arrived) override { (arrived ? arrivals : removals) += 1; }
  int arrivals = 0;
  int removals = 0;
};

// What a source noted; outlives the source, which the hub deletes.
struct SourceNotes {
  std::atomic<int> posted{0};
  bool drivers_held_at_stop = false;
  int stops = 0;
};

// Posts removals and arrivals of the pad from its own thread (once, or
// until stopped), and notes whether the hub still held its drivers when it
// was stopped.
class PostingSource final : public HotPlugSource {
 public:
  PostingSource(DeviceHub& hub, SourceNotes& notes, bool flood) : hub_(hub), notes_(notes) {
    thread_ = std::thread([this, flood] {
      bool arrived = false;
      do {
        hub_.PostDeviceChange(kPadName, arrived);
        arrived = !arrived;
        notes_.posted.fetch_add(1);
      } while (flood && !stop_.load());
    });
  }
  ~PostingSource() override { Stop(); }
  void Stop() override {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    notes_.drivers_held_at_stop = hub_.Drivers().pad() != nullptr;
    notes_.stops += 1;
  }

 private:
  DeviceHub& hub_;
  SourceNotes& notes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class HubHotPlug : public ::testing::Test {
 protected:
  // Only the pad: no service thread, and the pad's arrival and removal are
  // all the handler does.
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
  TestPacer pacer;
  test::RecordingPrompts prompts;
  PlugView view;
  DeviceHub hub{*set.access, pacer, pacer, prompts, g, d, BehaviorConfig{}, view};
};

TEST_F(HubHotPlug, EventsFromTheSourceThreadReachTheHandler) {
  SourceNotes notes;
  hub.Start();
  hub.AttachHotPlugSource(std::make_unique<PostingSource>(hub, notes, false));
  while (notes.posted.load() == 0) std::this_thread::yield();
  Pump();
  EXPECT_EQ(view.removals, 1);
  ASSERT_NE(hub.Drivers().pad(), nullptr);
  EXPECT_EQ(hub.Drivers().pad()->GetHandle(), 0u);
}

TEST_F(HubHotPlug, ShutdownStopsTheSourceFirstAndDropsWhatItPosted) {
  SourceNotes notes;
  hub.AttachHotPlugSource(std::make_unique<PostingSource>(hub, notes, true));
  hub.Start();
  while (notes.posted.load() < 100) std::this_thread::yield();
  hub.Shutdown();
  EXPECT_EQ(notes.stops, 1);
  EXPECT_TRUE(notes.drivers_held_at_stop) << "stopped after the drivers were released";
  Pump();  // what was still queued is not handled
  EXPECT_EQ(view.removals + view.arrivals, 0);
  hub.Shutdown();
  EXPECT_EQ(notes.stops, 1);
}

TEST_F(HubHotPlug, ASourceAttachedDuringShutdownIsStoppedAtOnce) {
  hub.Shutdown();
  bool stopped = false;
  class Noting final : public HotPlugSource {
   public:
    explicit Noting(bool& stopped) : stopped_(stopped) {}
    void Stop() override { stopped_ = true; }

   private:
    bool& stopped_;
  };
  hub.AttachHotPlugSource(std::make_unique<Noting>(stopped));
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace nimbrel
