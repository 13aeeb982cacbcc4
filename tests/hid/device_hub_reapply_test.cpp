// ReapplyOnArrival on the device hub over the virtual combo: a device that
// arrives gets the current profile again, quietly and once, after its
// arrival handling; one that comes and goes fifty times in a second gets one
// apply after the burst (none when the burst ends with it gone); a resume
// sends the profile to every connected device; with the option off nothing
// is sent.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/nimbrel_app.h"
#include "devices/device_hub.h"
#include "devices/virtual/virtual_demo_set.h"
#include "hid/events_fixtures.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "platform/app_platform.h"
#include "support/combo_product.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using namespace std::chrono_literals;

// Short enough for a quick test, long against the 20 ms between the events
// of a burst even on a busy machine.
constexpr int kSettleMs = 400;

class HubReapply : public ::testing::Test {
 protected:
  void Make(bool reapply) {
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
    store = std::make_unique<CProList>(app->gVar(), ProfileFolders{app->szExeDir(), app->szDataDir()}, time_ids,
                                       &app->descriptions());
    hub = std::make_unique<DeviceHub>(*set.access, pacer, poll_pacer, prompts, app->gVar(), app->descriptions(),
                                      MakeBehaviorConfig(app->gVar(), app->descriptions(), {}), view);
    HubData data;
    data.store = store.get();
    data.macros = &library;
    data.load_profiles = [this] { store->LoadProfiles("Profile"); };
    data.reapply_on_arrival = reapply;
    data.reapply_settle_ms = kSettleMs;
    hub->SetData(std::move(data));
    set.access->SetPlugObserver([this](const VirtualPlugEvent& e) { hub->PostDeviceChange(e.device_name, e.plugged); });
    ASSERT_EQ(hub->Start(), 7);
    // What a full apply leaves in the pad: the current profile's pad data.
    ASSERT_EQ(hub->Block(DeviceRole::kPad)->WaitFor(hub->RequestFullApply(DeviceRole::kPad)), ApplyOutcome::kApplied);
    applied_pad = set.pad->State().general;
  }
  ~HubReapply() override {
    if (set.access) set.access->SetPlugObserver(nullptr);
    hub.reset();
    if (app) app->ExitInstance();
  }

  // Handles messages for the given time.
  void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    for (;;) {
      while (auto m = hub->Queue().Take()) hub->Dispatch(*m);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd fd{hub->Queue().Fd(), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
  }
  // Long enough for the settle time to run out and the apply to finish.
  void Settle() {
    PumpFor(std::chrono::milliseconds(kSettleMs * 3));
    for (DeviceRole d : {DeviceRole::kMouse, DeviceRole::kKeyboard, DeviceRole::kPad}) hub->Block(d)->WaitIdle();
  }
  int Reapplies(DeviceRole device) const { return hub->Reapplies(device).started; }
  // The pad as it comes back from a power loss: its settings (from byte 2
  // on; the first two are the firmware's own) cleared.
  void WipePad() {
    set.pad->Edit([](VirtualPadState& s) { std::fill(s.general.begin() + 2, s.general.end(), 0); });
  }

  test::TempDir dir;
  test::LogCapture log;
  test::RecordingPrompts prompts;
  std::unique_ptr<CNimbrelApp> app;
  VirtualDemoSet set;
  TestPacer pacer;
  RealPacer poll_pacer;
  LocalClock clock;
  TimeIdMaker time_ids{pacer, clock};
  std::unique_ptr<CProList> store;
  MacroLibrary library;
  test::RecordingView view;
  std::unique_ptr<DeviceHub> hub;
  std::array<std::uint8_t, kPadGeneralSize> applied_pad{};
};

constexpr DeviceRole kMouse = DeviceRole::kMouse, kKeyboard = DeviceRole::kKeyboard, kPad = DeviceRole::kPad;

TEST_F(HubReapply, ADeviceThatArrivesGetsTheProfileOnceQuietly) {
  Make(true);
  set.pad->Unplug();
  PumpFor(50ms);
  WipePad();
  set.pad->Plug();
  Settle();
  EXPECT_EQ(Reapplies(kPad), 1);
  // The full apply without the progress window.
  EXPECT_EQ(hub->Reapplies(kPad).last, FullApplyFlags(kPad).Quiet());
  EXPECT_EQ(set.pad->State().general, applied_pad);
  EXPECT_EQ(Reapplies(kMouse), 0);
  // The arrival handling ran first: the pad was looked for again before
  // its apply thread started the quiet apply.
  const auto lines = log.lines();
  const auto in = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.find("Device PAD IN") != std::string::npos; });
  const auto apply = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
    return l.find("Start Apply: ") != std::string::npos && l.find("nFlag=0x7,") != std::string::npos;
  });
  ASSERT_NE(apply, lines.end());
  EXPECT_LT(in, apply);
}

TEST_F(HubReapply, ABurstOfFiftyPlugEventsInASecondGivesOneApply) {
  Make(true);
  WipePad();
  for (int i = 0; i < 25; ++i) {
    set.pad->Unplug();
    PumpFor(20ms);
    set.pad->Plug();
    PumpFor(20ms);
  }
  Settle();
  EXPECT_EQ(Reapplies(kPad), 1);
  EXPECT_EQ(set.pad->State().general, applied_pad);
  EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(HubReapply, ABurstThatEndsWithTheDeviceGoneGivesNone) {
  Make(true);
  for (int i = 0; i < 25; ++i) {
    set.pad->Plug();
    PumpFor(20ms);
    set.pad->Unplug();
    PumpFor(20ms);
  }
  Settle();
  EXPECT_EQ(Reapplies(kPad), 0);
}

TEST_F(HubReapply, AResumeSendsTheProfileToEveryConnectedDevice) {
  Make(true);
  set.tarn->Unplug();
  PumpFor(50ms);
  WipePad();
  hub->PostResume();
  Settle();
  EXPECT_EQ(Reapplies(kMouse), 1);
  EXPECT_EQ(Reapplies(kPad), 1);
  EXPECT_EQ(Reapplies(kKeyboard), 0);  // it is away
  EXPECT_EQ(hub->Reapplies(kKeyboard).not_connected, 1);
  EXPECT_EQ(set.pad->State().general, applied_pad);
}

TEST_F(HubReapply, OffSendsNothingAndCanBeSwitchedWhileRunning) {
  Make(false);
  set.pad->Unplug();
  PumpFor(20ms);
  set.pad->Plug();
  hub->PostResume();
  Settle();
  EXPECT_EQ(Reapplies(kPad), 0);
  EXPECT_EQ(Reapplies(kMouse), 0);

  hub->SetReapplyOnArrival(true);
  EXPECT_TRUE(hub->ReapplyOnArrival());
  hub->PostResume();
  // Switched off again before the settle time ran out: what waited is dropped.
  PumpFor(20ms);
  hub->SetReapplyOnArrival(false);
  Settle();
  EXPECT_EQ(Reapplies(kPad), 0);
}

TEST_F(HubReapply, ShutdownWhileAReapplyWaitsIsClean) {
  Make(true);
  hub->PostResume();
  PumpFor(20ms);
  hub->Shutdown();
  PumpFor(std::chrono::milliseconds(kSettleMs * 2));
  EXPECT_EQ(Reapplies(kPad), 0);
}

}  // namespace
}  // namespace nimbrel
