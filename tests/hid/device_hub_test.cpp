// The device hub over the virtual combo (mouse, keyboard with the switch
// keys, pad) on the bundled product data: what it starts, in which order,
// that shutdown joins every thread before anything is released, and the
// switch keys from the keyboard to the applied profile.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "app/nimbrel_app.h"
#include "devices/device_hub.h"
#include "devices/hid/kb_monitor.h"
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

// The combo product's default keys hold a snipe key without a level and
// the product's macro, which this test's empty lists lack: a mouse apply
// sends every other key and reports those left out.
constexpr ApplyOutcome kMouseApplied = ApplyOutcome::kIncomplete;

class HubTest : public ::testing::Test {
 protected:
  explicit HubTest(std::uint16_t keyboard_pid = test::kComboKeyboardPid) {
    ::setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    AppOptions options;
    options.data_dir = test::WriteComboProduct(dir.path(), keyboard_pid);
    options.simulate = true;
    options.single_instance = false;
    app = std::make_unique<CNimbrelApp>(prompts, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
    app->InitInstance();
    VirtualDemoIds ids;
    ids.switch_keyboard = VirtualKeyboardFamily::kTarn;  // the keyboard carries the switch keys
    ids.keyboard_product_id = keyboard_pid;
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
    hub->SetData(std::move(data));
    set.access->SetPlugObserver([this](const VirtualPlugEvent& e) { hub->PostDeviceChange(e.device_name, e.plugged); });
  }
  ~HubTest() override {
    set.access->SetPlugObserver(nullptr);
    hub.reset();
    app->ExitInstance();
  }

  // Handles events until one of this type was handled (ten seconds at
  // most).
  template <class Awaited>
  bool PumpUntil() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      while (auto event = hub->Queue().Take()) {
        hub->Dispatch(*event);
        if (std::holds_alternative<Awaited>(*event)) return true;
      }
      pollfd fd{hub->Queue().Fd(), POLLIN, 0};
      ::poll(&fd, 1, 100);
    }
    return false;
  }
  const MouseModeBlock& Mode(int m) const { return store->Current()->Mouse().mode.at(m); }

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
};

// The same combo on a keyboard whose product id is not one of the two that
// carry the key-switch collection.
class HubOtherKeyboardTest : public HubTest {
 protected:
  HubOtherKeyboardTest() : HubTest(0x0049) {}
};

std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& part, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(part) != std::string::npos) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(HubTest, StartsInOrderAndShutdownJoinsEveryThreadBeforeReleasing) {
  ASSERT_EQ(hub->Start(), 7);  // mouse, keyboard and pad found
  ASSERT_NE(store->Current(), nullptr);  // loaded for the switch keys
  EXPECT_EQ(store->mouse(), hub->Models().mouse());
  ASSERT_NE(hub->SwitchKeyboard(), nullptr);
  ASSERT_NE(hub->Block(DeviceRole::kPad), nullptr);
  hub->Shutdown();
  hub->Shutdown();
  EXPECT_EQ(store->mouse(), nullptr);  // no model the hub freed stays behind

  const auto lines = log.lines();
  const auto start = IndexOf(lines, "DeviceHub Start");
  const auto found = IndexOf(lines, "DeviceHub: devices found 0x7");
  const auto matrix = IndexOf(lines, "UpdateMatrix SendCommand.", found);  // the keys into their switch state
  const auto sync = IndexOf(lines, "SyncMode: g_nCurMode=0x1");
  const auto stop = IndexOf(lines, "DeviceHub Shutdown START");
  const auto joined = IndexOf(lines, "DeviceHub: every thread joined");
  const auto released = IndexOf(lines, "CDrvVesk::ClearHandle", joined);
  const auto end = IndexOf(lines, "DeviceHub Shutdown END");
  EXPECT_TRUE(start >= 0 && start < found && found < matrix && matrix < sync && sync < stop) << start << " " << found
                                                                                             << " " << matrix << " "
                                                                                             << sync << " " << stop;
  EXPECT_TRUE(stop < joined && joined < released && released < end);
  // Every thread started, and ended before the workers were reported joined.
  EXPECT_EQ(CountOf(lines, "ServiceThread Start"), 1u);
  EXPECT_EQ(CountOf(lines, "KbMonitor Thread Start..."), 1u);
  EXPECT_EQ(CountOf(lines, "ApplyThread Start"), 3u);
  const std::vector<std::string> before_join(lines.begin() + stop, lines.begin() + joined);
  EXPECT_EQ(CountOf(before_join, "Thread exit!"), 2u);  // monitor and service thread
  EXPECT_EQ(CountOf(before_join, "thread exit"), 3u);   // the apply threads
  EXPECT_EQ(CountOf(lines, "Thread exit!") + CountOf(lines, "thread exit"), 5u);
}

TEST_F(HubTest, SwitchKeyChangesTheProfileOnTheMainThreadAndApplies) {
  ASSERT_EQ(hub->Start(), 7);
  ASSERT_EQ(store->Current()->Mouse().nCurMode, 0);
  const int writes = set.mouse->State().matrix_writes[1];
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(test::kComboSwitchKeys[2]));
  ASSERT_TRUE(PumpUntil<SwitchKey>());
  EXPECT_EQ(Mode(1).nKeyMode, 2);
  EXPECT_EQ(store->Current()->Mouse().nCurMode, 1);
  EXPECT_EQ(set.mouse->State().mode, 2);  // the mouse was set to the second mode
  EXPECT_EQ(view.key_tables, std::vector<int>{2});
  EXPECT_EQ(view.mode_changes, std::vector<int>{1});
  EXPECT_EQ(hub->Block(DeviceRole::kMouse)->WaitIdle(), kMouseApplied);
  EXPECT_GT(set.mouse->State().matrix_writes[1], writes);
  EXPECT_TRUE(log.Contains("SwitchKeyMode to 0x2"));
  // The same key again in the same mode: nothing to do.
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(test::kComboSwitchKeys[2]));
  ASSERT_TRUE(PumpUntil<SwitchKey>());
  EXPECT_EQ(view.key_tables.size(), 1u);
}

TEST_F(HubTest, KeyboardArrivalReopensTheMonitor) {
  ASSERT_EQ(hub->Start(), 7);
  set.tarn->Unplug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  EXPECT_EQ(hub->Drivers().keyboard()->GetHandle(), 0u);
  set.tarn->Plug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  EXPECT_NE(hub->Drivers().keyboard()->GetHandle(), 0u);
  ASSERT_TRUE(set.switch_keyboard->PressSwitchKey(test::kComboSwitchKeys[1]));
  ASSERT_TRUE(PumpUntil<SwitchKey>());
  EXPECT_EQ(Mode(1).nKeyMode, 1);
  // The monitor holds a handle on the switch-key collection opened since the plug.
  EXPECT_EQ(set.switch_keyboard->OpenHandleCount(set.switch_keyboard->switch_collection()), 1);
}

// A plug message lost to a full queue leaves its change waiting; the next
// message handles both, in order, so no event is handled one late.
TEST_F(HubTest, ADroppedPlugMessageLeavesNoChangeBehind) {
  ASSERT_EQ(hub->Start(), 7);
  set.pad->Unplug();
  ASSERT_TRUE(hub->Queue().Take().has_value());  // the removal's event, lost
  set.pad->Plug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  EXPECT_NE(hub->Drivers().pad()->GetHandle(), 0u) << "the arrival was handled after the removal";
}

TEST_F(HubTest, MouseWithAnotherSensorArrivingMakesTheProfileFitIt) {
  ASSERT_EQ(hub->Start(), 7);
  ASSERT_EQ(static_cast<int>(store->Current()->Mouse().nSensor), 0x3360);
  set.mouse->Unplug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  set.mouse->SetSensorIndex(static_cast<std::uint8_t>(SensorIndexOf(0x3335)));
  set.mouse->Plug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  EXPECT_EQ(static_cast<int>(store->Current()->Mouse().nSensor), 0x3335);
  EXPECT_TRUE(log.Contains("Init UI Layout for 0x3335, Ms.ProVesk.nSensor=0x3360"));
}

// A mouse that comes back with another sensor: the notifications that
// follow take that sensor's id and level count, not the ones of the start.
TEST_F(HubTest, NotificationsFollowTheSensorFoundAtThePlugIn) {
  ASSERT_EQ(hub->Start(), 7);
  set.mouse->Unplug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  set.mouse->SetSensorIndex(static_cast<std::uint8_t>(SensorIndexOf(0x3335)));
  set.mouse->Plug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  ASSERT_EQ(static_cast<int>(store->Current()->Mouse().nSensor), 0x3335);
  ASSERT_TRUE(set.mouse->NotifyDpi(2));
  ASSERT_TRUE(PumpUntil<MouseNotification>());
  ASSERT_EQ(view.shown.size(), 1u);
  // 0x3335 has no separate X and Y lines: the second level's value alone.
  EXPECT_EQ(view.shown[0].dpi, "DPI-2");
  EXPECT_EQ(view.shown[0].value, "800");
  EXPECT_EQ(view.shown[0].y, "");
}

// The log names the sensor that was current before the plug-in, and a
// profile that records no sensor is refitted to the one detected.
TEST_F(HubTest, MouseArrivalRefitsAProfileWithoutASensor) {
  ASSERT_EQ(hub->Start(), 7);
  set.mouse->Unplug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  store->Current()->Mouse().nSensor = 0;
  set.mouse->SetSensorIndex(static_cast<std::uint8_t>(SensorIndexOf(0x3335)));
  set.mouse->Plug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  EXPECT_TRUE(log.Contains("Device MS IN, nOldSensor=0x3360"));
  EXPECT_TRUE(log.Contains("Init UI Layout for 0x3335, Ms.ProVesk.nSensor=0x0"));
  EXPECT_EQ(static_cast<int>(store->Current()->Mouse().nSensor), 0x3335);
}

// The monitor keeps to the two fixed ids: another keyboard is neither
// opened for the switch keys nor has its matrix put into the key-switch
// state.
TEST_F(HubOtherKeyboardTest, AKeyboardUnderAnotherIdIsNeitherMonitoredNorSwitched) {
  ASSERT_EQ(hub->Start(), 7);
  EXPECT_TRUE(log.Contains("OpenKbMonitor: no key-switch collection found"));
  EXPECT_FALSE(log.Contains("UpdateMatrix SendCommand."));
  EXPECT_EQ(set.tarn->State().matrix_writes, 0);
}

TEST_F(HubTest, ApplyAndResetRequests) {
  ASSERT_EQ(hub->Start(), 7);
  ApplyRequest* pad = hub->Block(DeviceRole::kPad);
  EXPECT_EQ(pad->WaitFor(hub->RequestFullApply(DeviceRole::kPad)), ApplyOutcome::kApplied);
  EXPECT_TRUE(log.Contains("nFlag=0x8007"));
  store->Current()->Mouse().mode[0].nReportRate = 0x125;
  const std::uint64_t ticket = hub->ResetDevice(DeviceRole::kMouse);
  ASSERT_NE(ticket, 0u);
  EXPECT_EQ(hub->Block(DeviceRole::kMouse)->WaitFor(ticket), kMouseApplied);
  EXPECT_NE(store->Current()->Mouse().mode[0].nReportRate, 0x125);
  EXPECT_NE(store->Current()->SoundPath().find("DrvSound.wav"), std::string::npos);
  EXPECT_EQ(hub->Models().mouse()->m_bReset, 0);
  EXPECT_TRUE(log.Contains("nFlag=0x802f"));
  // Unplugged and ApplyNow not set: the defaults, but no apply.
  set.pad->Unplug();
  ASSERT_TRUE(PumpUntil<DevicePlugged>());
  EXPECT_EQ(hub->ResetDevice(DeviceRole::kPad), 0u);
}

}  // namespace
}  // namespace nimbrel
