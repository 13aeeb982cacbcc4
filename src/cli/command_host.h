// The process a command runs in when it is not nimbrelctl's own: the
// window, which carries out a command sent over the instance socket with
// the same command code, against its own devices. The command still reads
// and writes the stores itself, under the store lock; what touches a device
// goes through the host instead of a backend of the command's own, so that
// a device never has two writers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/window_status.h"
#include "devices/hid/drv_vesk.h"
#include "devices/models/apply_thread.h"

namespace nimbrel::cli {

class CommandHost {
 public:
  virtual ~CommandHost() = default;

  // What the host's mouse reported (current mode and levels); none without
  // a mouse. Called while the command holds the store lock.
  virtual std::optional<MouseDeviceState> MouseState() = 0;
  // Takes in what the command saved, then runs one request with these
  // flags on the host's apply thread of the device and waits for it.
  // dpi_levels: the mouse's current DPI level per mode as the command left
  // them (the host's mouse takes them before the apply); reset marks the
  // model for a full reset; progress: the command's progress window (none:
  // the request is quiet). None when the device is not configured.
  virtual std::optional<ApplyOutcome> Apply(DeviceRole device, ApplyFlags flags, bool reset,
                                            const std::array<int, mouse::kModeCount>* dpi_levels,
                                            ProgressWindows* progress) = 0;
  // Sets the mouse to mode index m as the mode buttons do; false when the
  // mouse did not take it (or there is none).
  virtual bool SendMode(int m) = 0;
  // ReapplyOnArrival was switched in lang.ini: the host follows at once.
  virtual void ReapplyChanged(bool on) = 0;
  // The devices the host holds, as `status` reports them.
  virtual std::vector<WindowDevice> Devices() = 0;
};

}  // namespace nimbrel::cli
