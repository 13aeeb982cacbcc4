// The device hub over weeks of plugging: thousands of plug cycles and
// notifications through the hub in this process must leave the live heap
// where it was once the first hundred events had warmed it up. A structure
// that grows by one entry per event (a list, a queue, a journal, old driver
// objects) shows here long before a user would notice it.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "app/nimbrel_app.h"
#include "base/pacer.h"
#include "devices/device_hub.h"
#include "devices/virtual/virtual_demo_set.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "platform/app_platform.h"
#include "platform/process_memory.h"
#include "support/combo_product.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// Far above what settling allocations take (a few KB), far below what one
// entry per event would add over the run (2 KB a plug cycle made megabytes).
constexpr std::size_t kHeapSlack = 256 * 1024;

class CountingView final : public DeviceEventView {
 public:
  bool HasNotificationWindow() const override { return true; }
  void ShowNotification(const NotificationTexts&) override { ++notifications; }
  bool HasRatePage() const override { return true; }
  void PlugEvent(std::string_view, bool) override { ++plugs; }
  int notifications = 0;
  int plugs = 0;
};

class HubMemory : public ::testing::Test {
 protected:
  HubMemory() {
    ::setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    AppOptions options;
    options.data_dir = test::WriteComboProduct(dir.path());
    options.simulate = true;
    options.single_instance = false;
    app = std::make_unique<CNimbrelApp>(prompts, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
    app->InitInstance();
    VirtualDemoIds ids;
    ids.switch_keyboard = VirtualKeyboardFamily::kTarn;
    ids.keyboard_product_id = test::kComboKeyboardPid;  // the combo folder's keyboard
    ids.switch_product_id = ids.keyboard_product_id;
    set = MakeVirtualDemoSet(ids);
    // As the simulation runs them: nobody reads the devices' journal.
    for (const auto& device : set.access->Devices()) device->SetRecording(false);
    store = std::make_unique<CProList>(app->gVar(), ProfileFolders{app->szExeDir(), app->szDataDir()}, time_ids,
                                       &app->descriptions());
    hub = std::make_unique<DeviceHub>(*set.access, pacer, poll_pacer, prompts, app->gVar(), app->descriptions(),
                                      MakeBehaviorConfig(app->gVar(), app->descriptions(), {}), view);
    HubData data;
    data.store = store.get();
    data.macros = &library;
    data.load_profiles = [this] { store->LoadProfiles("Profile"); };
    hub->SetData(std::move(data));
    set.access->SetPlugObserver([this](const VirtualPlugEvent& e) { hub->PostDeviceChange(e.device_name, e.plugged); });
  }
  ~HubMemory() override {
    set.access->SetPlugObserver(nullptr);
    hub.reset();
    app->ExitInstance();
  }

  void PumpWaiting() {
    while (auto m = hub->Queue().Take()) hub->Dispatch(*m);
  }
  // A notification comes back through the service thread.
  bool PumpOne() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto m = hub->Queue().Take()) {
        hub->Dispatch(*m);
        return true;
      }
      pollfd fd{hub->Queue().Fd(), POLLIN, 0};
      ::poll(&fd, 1, 100);
    }
    return false;
  }
  void PlugCycle(VirtualDevice& device) {
    device.Unplug();
    PumpWaiting();
    device.Plug();
    PumpWaiting();
  }
  // Event i of a fixed mix: half of them plug cycles (mouse, keyboard, pad),
  // the other half notifications, now and then a switch key.
  void Event(int i) {
    switch (i % 8) {
      case 0:
      case 4: PlugCycle(*set.mouse); break;
      case 2: PlugCycle(*set.tarn); break;
      case 6: PlugCycle(*set.pad); break;
      case 1: ASSERT_TRUE(set.mouse->PressDpiButton() && PumpOne()); break;
      case 3: ASSERT_TRUE(set.mouse->PressModeButton() && PumpOne()); break;
      case 5: ASSERT_TRUE(set.mouse->NotifyRate(1 + i % 4) && PumpOne()); break;
      case 7:
        if (i % 64 == 7) {
          ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(test::kComboSwitchKeys[i % 3]) && PumpOne());
          hub->Block(DeviceRole::kMouse)->WaitIdle();
        } else {
          ASSERT_TRUE(set.mouse->NotifyDpi(1 + i % 4) && PumpOne());
        }
        break;
    }
  }
  std::size_t SettledHeap() {
    PumpWaiting();
    for (DeviceRole device : {DeviceRole::kMouse, DeviceRole::kKeyboard, DeviceRole::kPad}) {
      hub->Block(device)->WaitIdle();
    }
    return ReadProcessMemory().live_heap;
  }

  test::TempDir dir;
  test::RecordingPrompts prompts;
  std::unique_ptr<CNimbrelApp> app;
  VirtualDemoSet set;
  InstantPacer pacer;
  ScaledPacer poll_pacer{20};  // the service thread's 20 ms polls as 1 ms
  LocalClock clock;
  TimeIdMaker time_ids{pacer, clock};
  std::unique_ptr<CProList> store;
  MacroLibrary library;
  CountingView view;
  std::unique_ptr<DeviceHub> hub;
};

TEST_F(HubMemory, ThousandsOfPlugCyclesAndNotificationsLeaveTheHeapFlat) {
  ASSERT_EQ(hub->Start(), 7);
  constexpr int kWarm = 100;
  constexpr int kEvents = 6000;  // 3000 plug cycles, 3000 notifications and switch keys
  for (int i = 0; i < kWarm; ++i) ASSERT_NO_FATAL_FAILURE(Event(i));
  const std::size_t warm = SettledHeap();
  for (int i = kWarm; i < kWarm + kEvents; ++i) ASSERT_NO_FATAL_FAILURE(Event(i));
  const std::size_t after = SettledHeap();
  EXPECT_GE(view.plugs, kEvents);  // every cycle was seen: a removal and an arrival
  EXPECT_GE(view.notifications, kEvents / 2 - kEvents / 64);
  EXPECT_LE(after, warm + kHeapSlack) << "live heap after the first " << kWarm << " events: " << warm
                                      << " B, after " << kEvents << " more: " << after << " B";
}

}  // namespace
}  // namespace nimbrel
