// Sending the current profile from the command line: the devices of the
// backend (--simulate, --trace), each model handed its driver with its
// device found, and one request per device run on that device's apply
// thread and waited for. `apply` and the editing commands' --apply both
// run through here.
//
//   DeviceApply devices(inv, session);          // opens and finds the devices
//   if (!devices.ok()) return 1;
//   auto outcome = devices.Run(DeviceRole::kMouse, kApplyGeneral);   // a quiet apply
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>

#include "cli/cli.h"
#include "cli/command_host.h"
#include "cli/device_backend.h"
#include "cli/profile_session.h"
#include "devices/hid/device_drivers.h"
#include "devices/models/apply_thread.h"
#include "devices/models/pointer_settings.h"

namespace nimbrel::cli {

// The progress window of the command line: a bar on standard error.
class ProgressBar final : public EventSink, public ProgressWindows {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err) {}
  EventSink* FindProgressWindow() override { return this; }
  // ApplyProgress draws the bar, ApplyDone ends its line; others are not
  // for a progress window.
  void Post(Event event) override;

 private:
  std::ostream& err_;
  std::mutex mutex_;
  bool open_ = false;
};

class DeviceApply {
 public:
  // Opens the backend and the drivers and looks for the configured devices
  // of `devices` only: a device that is not applied to is not touched. The mouse model's pointer settings go to the desktop (with
  // --simulate to a store of this process only). What the mouse's discovery reads (mode, current DPI level of
  // each mode) becomes the session's mouse state, which the mouse model
  // sends back as the current level. ok() is false when the backend could
  // not be opened (printed).
  DeviceApply(const Invocation& inv, ProfileSession& session,
              std::initializer_list<DeviceRole> devices = {DeviceRole::kMouse, DeviceRole::kKeyboard,
                                                            DeviceRole::kPad});
  // Takes the drivers back from the models: they use the backend, which
  // ends with this object.
  ~DeviceApply();
  DeviceApply(const DeviceApply&) = delete;
  DeviceApply& operator=(const DeviceApply&) = delete;

  bool ok() const { return backend_ != nullptr || host_ != nullptr; }
  // The model of a device, none when it is not configured.
  CHidDev* Model(DeviceRole device) const;
  // Whether discovery found the mouse.
  bool MouseFound() const { return mouse_found_; }

  // Looks for one more device (once; later calls do nothing): hands its
  // model the driver with the device found.
  void Open(DeviceRole device);

  // Runs one request with these flags on the device's apply thread and
  // waits for it (beside a window: on the window's, after giving up the
  // store lock, so that the window can take in what the command saved)
  // (opening the device first when it was not); progress goes to
  // `progress`, beside a window too (none: no progress window, as for
  // every quiet request). None when the device is not configured.
  std::optional<ApplyOutcome> Run(DeviceRole device, ApplyFlags flags, bool reset = false,
                                  ProgressWindows* progress = nullptr);

  // Sets the mouse to mode index m (0-based), as the main window's mode
  // buttons do with sending; logs "SetMode err=0x%x" when the mouse does
  // not take it. 1 done, 0 failed (also without a mouse).
  int SendMode(int m);

 private:
  ProfileSession& session_;
  // Beside a window: its devices, through the window; no backend here.
  CommandHost* host_ = nullptr;
  std::unique_ptr<DeviceBackend> backend_;
  DeviceDrivers drivers_;
  bool mouse_found_ = false;
  // The desktop's pointer settings, which the mouse model applies.
  std::unique_ptr<PointerSettings> pointer_;
};

}  // namespace nimbrel::cli
