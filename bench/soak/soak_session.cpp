/*
 * Builds one soak run's world and drives events through it. The constructor sets up profiles, a
 * virtual demo device set and a device hub. Each Run call triggers one event on a virtual device,
 * then pumps the hub's message queue on the calling thread until that event's message is
 * dispatched. All state lives in the private World, which Run, Settle and Finish share. Finish,
 * also called by the destructor, detaches the plug observer, saves the profiles and shuts the hub
 * down, and resetting the hub makes later calls do nothing.
 */
#include "soak/soak_session.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "base/pacer.h"
#include "cli/cli.h"
#include "cli/profile_session.h"
#include "cli/simulated_ids.h"
#include "devices/device_hub.h"
#include "devices/virtual/virtual_demo_set.h"
#include "platform/desktop_pointer_settings.h"
#include "platform/device_monitor.h"

namespace nimbrel::soak {
namespace {

using Clock = std::chrono::steady_clock;
// A generous bound for an event to come back through a device's thread.
constexpr auto kEventWait = std::chrono::seconds(10);

// Counts what the window would show; keeps nothing.
class CountingView final : public DeviceEventView {
 public:
  bool HasNotificationWindow() const override { return true; }
  void ShowNotification(const NotificationTexts&) override { ++notifications; }
  bool HasRatePage() const override { return true; }
  // SwitchKey compares key_tables before and after pumping to tell whether the pressed switch key
  // changed the key set.
  void ShowKeyTable(int) override { ++key_tables; }
  int notifications = 0;
  int key_tables = 0;
};

}  // namespace

// Members are destroyed in reverse order, so the hub goes before the view, pointer settings,
// pacers, device set and profiles it was given references to.
struct Session::World {
  std::ostringstream out;  // what the commands would print: dropped
  cli::Invocation inv;
  std::unique_ptr<cli::ProfileSession> profiles;
  VirtualDemoSet set;
  InstantPacer pacer;
  std::unique_ptr<ScaledPacer> poll_pacer;
  std::unique_ptr<PointerSettings> pointer;
  CountingView view;
  std::unique_ptr<DeviceHub> hub;
  PlugSource plug_source = PlugSource::kVirtual;
  DeviceChangeTracker tracker;
  // Each removal increments this, and it is printed masked to 16 bits; after three removals it is
  // 4 and the node reads ".0004".
  unsigned hid_sequence = 1;
  int removals = 0;
  bool ok = false;

  // Handles messages until the deadline; with until_one, returns true as
  // soon as one was handled.
  bool Pump(Clock::time_point deadline, bool until_one) {
    // Every queued message is drained and dispatched before the deadline is tested, so a drain
    // that keeps finding messages can run past the deadline.
    for (;;) {
      while (auto m = hub->Queue().Take()) {
        hub->Dispatch(*m);
        if (until_one) return true;
      }
      const auto now = Clock::now();
      // A plain wait always ends true; a wait for one message that saw none ends false.
      if (now >= deadline) return !until_one;
      // duration_cast truncates, so 1 ms is added to keep poll from waking just before the
      // deadline, for example 2.6 ms left gives 2 + 1 = 3 ms.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      pollfd fd{hub->Queue().Fd(), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left));
    }
  }
  bool PumpOne() { return Pump(Clock::now() + kEventWait, true); }
  // With the deadline already reached, this dispatches only what is queued and never blocks in
  // poll.
  void PumpWaiting() { Pump(Clock::now(), false); }

  // The kernel's report of the mouse's HID node coming or going, through
  // the hot-plug monitor's tracker. One removal in sixteen is lost.
  void MouseUevent(bool add) {
    char syspath[128];
    std::snprintf(syspath, sizeof syspath, "/sys/devices/virtual/misc/uhid/0003:%04X:%04X.%04X/hidraw/hidraw0",
                  set.mouse->vendor_id(), set.mouse->product_id(), hid_sequence & 0xFFFF);
    Uevent e;
    e.action = add ? "add" : "remove";
    e.subsystem = "hidraw";
    e.syspath = syspath;
    if (add) {
      char hid_id[32];
      std::snprintf(hid_id, sizeof hid_id, "0003:%08X:%08X", set.mouse->vendor_id(), set.mouse->product_id());
      // Only an add report carries the parent HID id, written as two 8-digit hex fields.
      e.parent_hid_id = hid_id;
    } else {
      ++hid_sequence;  // the next connection is a new HID device
      // The counter increments before the test, so the 16th, 32nd and so on removals never reach
      // the tracker. hid_sequence has already moved on, so the next add still looks like a new
      // device.
      if (++removals % 16 == 0) return;
    }
    // The tracker decides which reports become a change; those it returns are posted like the
    // observer's events.
    if (auto change = tracker.Take(e)) hub->PostDeviceChange(change->name, change->arrived);
  }

  bool PlugCycle(const std::shared_ptr<VirtualDevice>& device) {
    if (!device) return false;
    // Only the mouse under the uevent source takes the report path; every other device uses the
    // plug observer.
    const bool through_uevents = plug_source == PlugSource::kUevent && device == set.mouse;
    // The observer is cleared for the cycle so the mouse's Unplug and Plug are not also posted
    // directly, which would report each change twice.
    if (through_uevents) set.access->SetPlugObserver(nullptr);
    device->Unplug();
    if (through_uevents) MouseUevent(false);
    PumpWaiting();
    device->Plug();
    if (through_uevents) MouseUevent(true);
    PumpWaiting();
    if (through_uevents) {
      set.access->SetPlugObserver([this](const VirtualPlugEvent& e) { hub->PostDeviceChange(e.device_name, e.plugged); });
    }
    return true;
  }

  bool SwitchKey(std::mt19937& random) {
    // Up to three switch keys are read; a zero first entry means there are none, the same test
    // HasSwitchKeys makes.
    const auto& keys = profiles->app().descriptions().Ms.KeySwVk;
    if (!set.switch_keyboard || keys[0] == 0) return false;
    const std::uint8_t code = keys[std::uniform_int_distribution<int>(0, 2)(random)];
    // A zero code at the picked index, or a press the keyboard did not take, counts as not driven.
    if (code == 0 || !set.switch_keyboard->PressSwitchKey(code)) return false;
    const int shown = view.key_tables;
    if (!PumpOne()) return false;
    // A key set that changed is applied to the mouse at once.
    if (view.key_tables != shown) {
      // When the key table was shown, the mouse's apply block is waited on so the new key set is
      // written before the next event.
      if (ApplyRequest* block = hub->Block(DeviceRole::kMouse)) block->WaitIdle();
    }
    return true;
  }
};

Session::Session(const SessionOptions& options, std::ostream& err) : world_(std::make_unique<World>()) {
  World& w = *world_;
  ::setenv("XDG_DATA_HOME", options.home.c_str(), 1);
  w.plug_source = options.plug_source;
  w.inv.options.data_dir = options.data_dir;
  w.inv.options.simulate = true;
  w.inv.command = "soak";
  w.inv.out = &w.out;
  w.inv.err = &err;
  w.profiles = std::make_unique<cli::ProfileSession>(w.inv, cli::CliAnswers{});
  // On a failed profile start-up the hub is never made, so Finish returns at once.
  if (!w.profiles->ok()) return;
  CNimbrelApp& app = w.profiles->app();
  const GlobalSettings& g = app.gVar();
  DeviceDescriptions& descriptions = app.descriptions();
  w.set = MakeVirtualDemoSet(cli::SimulatedIds(g, descriptions));
  for (const auto& device : w.set.access->Devices()) device->SetRecording(false);  // as the simulation runs them
  w.poll_pacer = std::make_unique<ScaledPacer>(options.poll_divisor);
  w.pointer = MakeDesktopPointerSettings(PointerSettingsStore::kMemory);
  const TextTable& texts = app.texts();
  w.hub = std::make_unique<DeviceHub>(
      *w.set.access, w.pacer, *w.poll_pacer, w.profiles->prompts(), g, descriptions,
      MakeBehaviorConfig(g, descriptions, [&texts](std::string_view id) { return texts.Text(id); }), w.view);
  HubData data;
  data.pointer = w.pointer.get();
  data.store = &w.profiles->store();
  data.macros = &w.profiles->macros();
  data.keys = w.profiles->keys();
  w.hub->SetData(std::move(data));
  // The lambda holds w by reference; Finish clears the observer before the hub is released.
  w.set.access->SetPlugObserver([&w](const VirtualPlugEvent& e) { w.hub->PostDeviceChange(e.device_name, e.plugged); });
  // When the start fails, ok stays false but the hub exists, so Finish still shuts it down.
  if (w.hub->Start() < 0) {
    err << "soak: the hub did not start\n";
    return;
  }
  w.ok = true;
}

Session::~Session() { Finish(); }

bool Session::ok() const { return world_->ok; }

bool Session::HasSwitchKeys() const {
  return world_->ok && world_->set.switch_keyboard && world_->profiles->app().descriptions().Ms.KeySwVk[0] != 0;
}

bool Session::Run(EventKind kind, std::mt19937& random) {
  World& w = *world_;
  VirtualMouse* mouse = w.set.mouse.get();
  // The press counts only when the device queued it and one message then arrived within
  // kEventWait.
  auto press = [&](bool queued) { return queued && w.PumpOne(); };
  // Both bounds are inclusive, so pick(1, 4) yields 1, 2, 3 or 4.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  switch (kind) {
    case EventKind::kPressDpi: return mouse && press(mouse->PressDpiButton());
    case EventKind::kPressMode: return mouse && press(mouse->PressModeButton());
    case EventKind::kPressRate: return mouse && press(mouse->PressRateButton());
    case EventKind::kDpiN: return mouse && press(mouse->NotifyDpi(pick(1, 4)));
    case EventKind::kModeN: return mouse && press(mouse->NotifyMode(pick(1, 3)));
    case EventKind::kRateN: return mouse && press(mouse->NotifyRate(pick(1, 4)));
    case EventKind::kPlugMouse: return w.PlugCycle(w.set.mouse);
    case EventKind::kPlugKeyboard:
      // tarn is preferred over olm; with neither, PlugCycle gets null and returns false.
      return w.PlugCycle(w.set.tarn ? std::shared_ptr<VirtualDevice>(w.set.tarn) : std::shared_ptr<VirtualDevice>(w.set.olm));
    case EventKind::kPlugPad: return w.PlugCycle(w.set.pad);
    case EventKind::kSwitchKey: return w.SwitchKey(random);
    case EventKind::kWait: w.Pump(Clock::now() + std::chrono::milliseconds(pick(1, 3)), false); return true;
    // kCount only marks the number of kinds and drives nothing.
    case EventKind::kCount: break;
  }
  return false;
}

void Session::Settle() {
  World& w = *world_;
  if (!w.ok) return;
  w.PumpWaiting();
  for (DeviceRole device : {DeviceRole::kMouse, DeviceRole::kKeyboard, DeviceRole::kPad}) {
    // Applies finish on the hub's threads, so the queue is pumped again afterwards for anything
    // posted meanwhile.
    if (ApplyRequest* block = w.hub->Block(device)) block->WaitIdle();
  }
  w.PumpWaiting();
}

void Session::Finish() {
  World& w = *world_;
  if (!w.hub) return;
  // The observer goes first so no plug event is posted to a hub that is shutting down.
  w.set.access->SetPlugObserver(nullptr);
  w.hub->SetKbMonitorState(0);
  w.profiles->Save();
  w.hub->Shutdown();
  w.hub.reset();
}

}  // namespace nimbrel::soak
