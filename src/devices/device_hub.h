// The device hub: the models and drivers of the configured devices, their
// apply threads, the mouse's service thread, the combo keyboard's monitor
// thread and the main-thread side of the device events, shared by the GUI
// and the command line. The front end pumps Queue() on its main thread and
// hands each event to Dispatch; its Apply and Reset go through
// RequestFullApply and ResetDevice.
//
// Start order: models and drivers (the mouse driver's service thread),
// the switch keyboard, discovery, one apply thread per device, then, when
// switch keys are configured, the keyboard monitor; last the shown mode
// follows the mouse's.
//
// Shutdown order: first every worker (keyboard monitor, service thread,
// apply threads) is told to stop, woken and joined; only then are the
// queue closed and the devices released in the order mouse, keyboard, pad,
// switch keyboard (driver stopped, driver and model deleted), so that no
// thread ever runs on a freed driver or model and an event that arrives
// during shutdown is dropped.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/event_queue.h"
#include "devices/hid/device_change.h"
#include "devices/hid/device_events.h"
#include "devices/hid/device_drivers.h"
#include "devices/hid/profile_mouse_view.h"
#include "devices/models/apply_thread.h"
#include "devices/models/device_models.h"
#include "devices/reapply_rule.h"
#include "model/key_context.h"

namespace nimbrel {

class CProList;
class HidAccess;
class KbMonitor;
class Pacer;
class ServiceThread;
class UserPrompts;
struct MacroLibrary;

struct GlobalSettings;
class DeviceDescriptions;

// What the handlers read of the settings and the descriptions.
// text gives the language texts by id.
DeviceChangeConfig MakeDeviceChangeConfig(const GlobalSettings& gVar, const DeviceDescriptions& d);
BehaviorConfig MakeBehaviorConfig(const GlobalSettings& gVar, DeviceDescriptions& d,
                                  std::function<std::string(std::string_view)> text);
// The current sensor's id and level count into c; discovery may change
// them at any plug-in, so the handler reads them at each notification.
void ReadCurrentSensor(BehaviorConfig& c, DeviceDescriptions& d);

// What the models and their apply threads work with besides the devices.
// All must outlive the hub; each may be none (a hub for the events alone).
struct HubData {
  // The profile store: its current profile is what the events change and
  // what the applies send. The hub hands it its models.
  CProList* store = nullptr;
  const MacroLibrary* macros = nullptr;
  ProgressWindows* progress = nullptr;
  KeyContext keys;  // the models' key conversions
  // The desktop's pointer settings, which the mouse model applies (none:
  // logged as not supported).
  PointerSettings* pointer = nullptr;
  // Loads the profile store. The key-switch keys need a current profile
  // from the start, so the hub calls it before it opens the keyboard
  // monitor when the store is still empty.
  std::function<void()> load_profiles;
  // ReapplyOnArrival (lang.ini): the current profile goes again, quietly,
  // to a device that arrived or after the system woke; SetReapplyOnArrival
  // switches it later. The settle time is shorter in tests.
  bool reapply_on_arrival = false;
  int reapply_settle_ms = kReapplySettleMs;
};

// The device drivers the hub holds (inside their models); any may be none.
struct HubDrivers {
  std::array<CHidDrv*, kDeviceRoleCount> by_role{};  // RoleIndex
  CHidDrv* switch_keyboard = nullptr;
  CHidDrv* Get(DeviceRole role) const { return by_role[RoleIndex(role)]; }
  // The family's own driver type (each family's row makes its own).
  CDrvVesk* mouse() const { return static_cast<CDrvVesk*>(Get(DeviceRole::kMouse)); }
  CDrvTarn* keyboard() const { return static_cast<CDrvTarn*>(Get(DeviceRole::kKeyboard)); }
  CDrvPad* pad() const { return static_cast<CDrvPad*>(Get(DeviceRole::kPad)); }
};

class DeviceHub {
 public:
  // Everything passed in must outlive the hub. service_pacer paces the
  // service thread's polling (the simulation's pacer does not wait, so the
  // poll needs a real one).
  DeviceHub(HidAccess& access, Pacer& pacer, Pacer& service_pacer, UserPrompts& prompts, const GlobalSettings& gVar,
            DeviceDescriptions& descriptions, BehaviorConfig behavior, DeviceEventView& view);
  ~DeviceHub();
  DeviceHub(const DeviceHub&) = delete;
  DeviceHub& operator=(const DeviceHub&) = delete;

  // Before Start.
  void SetData(HubData data);

  // Runs the device side of the main window's start (see the order above).
  // The devices found: bit 0 mouse, bit 1 keyboard, bit 2 pad; -1 when a
  // configured family got no device object ("No Mouse Assigned" and its
  // like have been shown then, and nothing was started).
  int Start();
  // Stops and joins every worker, then releases the devices. Idempotent.
  void Shutdown();

  // Where the workers post; the front end takes the events on its main
  // thread.
  EventQueue& Queue() { return queue_; }
  // Main thread: handles one event taken from Queue().
  void Dispatch(const Event& event);
  // Any thread: a device arrived or left (the hot-plug monitor and the
  // virtual devices' plug observer call this). Dropped after Shutdown.
  // At most kPendingChangeLimit wait for the main thread: a burst beyond
  // that (a flaky cable while an arrival blocks the main thread) first
  // drops the waiting events of the same device, whose handling the new
  // one supersedes (an arrival searches afresh, a removal lets go), then
  // the oldest waiting event; either is logged.
  static constexpr std::size_t kPendingChangeLimit = 64;
  void PostDeviceChange(std::string device_name, bool arrived);
  // Takes the hot-plug monitor, which calls PostDeviceChange; Shutdown stops
  // and joins it before anything else.
  void AttachHotPlugSource(std::unique_ptr<HotPlugSource> source);
  // Any thread: the system woke from sleep. Dropped after Shutdown.
  void PostResume();
  // Takes the thread that watches for the wake-up and calls PostResume;
  // Shutdown stops and joins it with the hot-plug monitor.
  void AttachResumeSource(std::unique_ptr<HotPlugSource> source);
  // Main thread: ReapplyOnArrival switched on or off while running.
  void SetReapplyOnArrival(bool on);
  bool ReapplyOnArrival() const;
  // Main thread: what ReapplyOnArrival did for the device since the start.
  struct ReapplyCount {
    int started = 0;        // applies requested
    int not_connected = 0;  // due, but the device was away: nothing sent
    ApplyFlags last;        // the request of the last one started
  };
  ReapplyCount Reapplies(DeviceRole device) const { return reapply_count_[RoleIndex(device)]; }

  // A mouse side that stands for the current profile's (tests); without it
  // the handlers work on the store's current profile.
  void SetProfile(MouseProfileView* profile) { profile_ = profile; }
  const HubDrivers& Drivers() const { return devices_; }
  // What the mouse's discovery and notifications read (current mode, DPI and
  // lift-off level per mode); none without a mouse.
  MouseDeviceState* MouseState() const { return drivers_.mouse_state.get(); }
  const DeviceModels& Models() const { return models_; }
  CHidDev* SwitchKeyboard() const { return switch_model_.get(); }
  bool ShuttingDown() const;

  // --- applies (main thread) ---
  // The device's request block; none when the device is not configured or
  // the hub is not started.
  ApplyRequest* Block(DeviceRole device);
  // Posts a request to the device's apply thread; its ticket, 0 when none.
  std::uint64_t RequestApply(DeviceRole device, ApplyFlags nFlag);
  // The Apply button: a full apply of the device (mouse 0x802F, keyboard
  // and pad 0x8007).
  std::uint64_t RequestFullApply(DeviceRole device) { return RequestApply(device, FullApplyFlags(device)); }
  // The Reset button once the user agreed: the current profile takes the
  // bundled sound and the device's defaults (the mouse also its template
  // keys and the default DPI level in every mode), the model is marked for
  // a full reset, and when the device is connected or ApplyNow is set a
  // full apply is requested (its ticket; 0 when none was requested).
  std::uint64_t ResetDevice(DeviceRole device);
  bool Connected(DeviceRole device) const;

  // --- the combo keyboard ---
  // Opens the monitor handle (the old one closed first) and puts the
  // switch keyboard into its key-switch state.
  bool OpenKbMonitor();
  // Asks the switch keyboard to enter (1) or leave (0) its key-switch
  // state; once more after 300 ms when it fails. Does nothing without a
  // switch keyboard that is connected, switch keys or a current profile.
  void SetKbMonitorState(int on);

 private:
  HidAccess& access_;
  Pacer& pacer_;
  Pacer& service_pacer_;
  UserPrompts& prompts_;
  const GlobalSettings& gVar_;
  DeviceDescriptions& descriptions_;
  BehaviorConfig behavior_;
  DeviceChangeConfig change_;
  DeviceEventView& view_;
  class HubView;

  // The mouse side of the current profile, none without one.
  MouseProfileView* CurrentMouse();
  ProfileRecord* CurrentRecord() const;
  CHidDev* Model(DeviceRole device) const;
  void ReleaseDevices();
  void HandleDeviceChange(const std::string& device_name, bool arrived);
  // Handles the plug events waiting beside the queue.
  void HandleWaitingDeviceChanges();
  // The re-apply rule's side of the hub.
  std::unique_ptr<ReapplyRule> MakeReapplyRule(int settle_ms);
  void NotePlugForReapply(const std::string& device_name, bool arrived);
  void ReapplyDue();

  EventQueue queue_;
  HubData data_;
  MouseProfileView* profile_ = nullptr;
  std::optional<ProfileMouseView> current_view_;
  std::unique_ptr<HubView> hub_view_;
  // The mouse state and sensor access the mouse driver reads into; the
  // drivers themselves live in their models.
  DeviceDrivers drivers_;
  std::unique_ptr<HotPlugSource> hot_plug_;
  std::unique_ptr<HotPlugSource> resume_source_;
  std::unique_ptr<ReapplyRule> reapply_;
  std::array<ReapplyCount, kDeviceRoleCount> reapply_count_{};
  HubDrivers devices_;
  DeviceModels models_;
  std::unique_ptr<CHidDev> switch_model_;
  // One apply thread per role, indexed by RoleIndex.
  std::array<ApplyRequest, kDeviceRoleCount> apply_;
  bool started_ = false;
  std::unique_ptr<KbMonitor> kb_monitor_;
  std::unique_ptr<ServiceThread> service_;
  mutable std::mutex changes_mutex_;
  std::deque<std::pair<std::string, bool>> changes_;
  bool shutting_down_ = false;
};

}  // namespace nimbrel
