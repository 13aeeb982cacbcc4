// The core objects the window works on, in one place: the device backend
// (virtual devices with --simulate, else hidraw; the transfer trace with
// --trace), the profile store, the macro and bullet lists, the key naming
// context, and the device hub with its threads. The window reaches the core
// only through this object and the editor operations.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "base/pacer.h"
#include "descriptions/device_descriptions.h"
#include "devices/device_hub.h"
#include "devices/hid/hid_trace.h"
#include "devices/virtual/virtual_demo_set.h"
#include "model/keyboard_layout.h"
#include "model/macro_library.h"
#include "model/profile_editor.h"
#include "model/profile_store.h"
#include "model/store_sync.h"
#include "model/time_id.h"

namespace nimbrel {

class CNimbrelApp;
class HidrawAccess;
class MacroLookup;
class PointerSettings;

struct WindowOptions {
  bool simulate = false;
  std::optional<std::filesystem::path> trace;
  bool verbose = false;
  bool minimized = false;  // start hidden in the tray
};

class WindowCore : public ApplyRequester {
 public:
  WindowCore(CNimbrelApp& app, UserPrompts& prompts, const WindowOptions& options);
  ~WindowCore() override;
  WindowCore(const WindowCore&) = delete;
  WindowCore& operator=(const WindowCore&) = delete;

  // Opens the device backend and loads the lists. False (logged) when the
  // trace file cannot be written.
  bool Open();
  // Creates the hub (models, drivers, threads) and starts it: the devices
  // found (bit 0 mouse, 1 keyboard, 2 pad), or -1 when a configured family
  // has no device object.
  int StartDevices(DeviceEventView& view, ProgressWindows* progress);
  // Stops every thread and releases the devices (idempotent).
  void StopDevices();
  // Watches for the system's wake-ups (re-apply after resume), once the
  // hub runs; nothing with the virtual devices or when tried already.
  void EnsureResumeWatch();

  CNimbrelApp& app() { return app_; }
  CProList& store() { return *store_; }
  MacroLibrary& macros() { return library_; }
  const MacroLookup* macro_lookup() const { return macro_lookup_.get(); }
  const KeyContext& keys() const { return keys_; }
  TimeIdMaker& ids() { return ids_; }
  DeviceHub* hub() { return hub_.get(); }
  std::array<int, 3>& cur_dpi_level() { return cur_dpi_level_; }
  VirtualDemoSet& simulated() { return simulated_; }
  const WindowOptions& options() const { return options_; }

  // Loads the profile store when it is empty (first opening), under the
  // store lock (others may be writing it).
  void EnsureProfiles();
  bool ProfilesLoaded() const { return loaded_; }
  // The key-switch keys need the profiles from the start.
  void EnsureProfilesIfSwitchKeys();
  // Takes in what others wrote meanwhile (this window's unsaved changes
  // win) and saves the store and the current id; false when it could not
  // (logged, with why in *why).
  bool SaveProfiles(std::string* why = nullptr);
  // The window's share of the stores: every change of the store goes
  // through it (read–change–write under the store lock), and what others
  // wrote is taken in by it.
  StoreSync& sync() { return *sync_; }

  // ApplyRequester: the pages' quiet applies go to the device's apply thread.
  void RequestQuietApply(DeviceRole target, ApplyFlags flags) override;
  bool IsApplying(DeviceRole target) const override;

 private:
  CNimbrelApp& app_;
  UserPrompts& prompts_;
  WindowOptions options_;
  RealPacer id_pacer_;
  LocalClock clock_;
  TimeIdMaker ids_{id_pacer_, clock_};
  std::unique_ptr<KeyboardLayout> layout_;
  std::unique_ptr<CurrentSensorLookup> sensor_;
  MacroLibrary library_;
  std::unique_ptr<MacroLookup> macro_lookup_;
  KeyContext keys_;
  std::array<int, 3> cur_dpi_level_{};
  std::unique_ptr<CProList> store_;
  std::unique_ptr<StoreSync> sync_;
  bool loaded_ = false;
  // Devices.
  VirtualDemoSet simulated_;
  std::unique_ptr<HidrawAccess> hidraw_;
  std::unique_ptr<Pacer> base_pacer_;
  RealPacer service_pacer_;
  std::unique_ptr<TracingHidAccess> traced_access_;
  std::unique_ptr<TracingPacer> traced_pacer_;
  HidAccess* access_ = nullptr;
  Pacer* pacer_ = nullptr;
  std::unique_ptr<PointerSettings> pointer_;
  std::unique_ptr<DeviceHub> hub_;
  bool resume_watch_tried_ = false;
};

}  // namespace nimbrel
