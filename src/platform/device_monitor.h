// Hot plug on Linux: a libudev monitor on the hidraw and usb subsystems, on
// its own thread, that reports each arrival and removal with the device's
// vendor and product id and the device name the main thread's device-change
// handler matches ("USB#VID_vvvv&PID_pppp#<syspath>").
//
// Which events count: a USB device ("usb_device", not its interfaces), and a
// hidraw node that is not part of a USB device (uhid, Bluetooth); a USB
// device's own hidraw nodes are left out, so one plug gives one arrival, as
// the handler's waits and tries expect.
//
// The "udev" source (events after udevd has set up the node) is used while
// udevd runs; without it (no /run/udev/control, or that monitor cannot be
// made) the "kernel" source, the kernel's own events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "devices/hid/device_change.h"
#include "devices/hid/hid_drv.h"

struct udev;
struct udev_monitor;

namespace nimbrel {

// What the monitor reads of one event (from libudev, or a test's table).
struct Uevent {
  std::string action;         // "add", "remove"; anything else is ignored
  std::string subsystem;      // "hidraw", "usb"
  std::string devtype;        // "usb_device" for a USB device
  std::string syspath;        // "/sys/devices/..."
  std::string product;        // usb: PRODUCT=vvvv/pppp/bcd
  std::string vendor_id;      // usb: ID_VENDOR_ID (udev source only)
  std::string model_id;       // usb: ID_MODEL_ID
  std::string parent_hid_id;  // hidraw: HID_ID of the parent HID device, read at "add"
};

struct DeviceChange {
  bool arrived = false;
  UsbId id;
  std::string name;     // what OnDeviceChange matches
  std::string syspath;
};

// "USB#VID_vvvv&PID_pppp#<syspath>".
std::string DeviceChangeName(UsbId id, std::string_view syspath);

// Turns events into arrivals and removals. What an "add" reported is kept by
// syspath: the matching "remove" reports the same ids even when the parent
// device (and with it HID_ID) is already gone. A "remove" never seen added
// is reported by what its own properties give, else ignored with a log line.
//
// A removal that was lost (the monitor's buffer overflowed) would keep its
// entry for good, and uhid and Bluetooth devices get a new path at every
// connection. So once kSweepFrom devices are known, every "add" first
// forgets those gone from sysfs; and at most kKnownLimit are kept, the
// oldest going first.
class DeviceChangeTracker {
 public:
  static constexpr std::size_t kSweepFrom = 32;
  static constexpr std::size_t kKnownLimit = 256;
  // present tells whether a syspath still exists (none: asks the file system).
  explicit DeviceChangeTracker(std::function<bool(const std::string& syspath)> present = nullptr);
  std::optional<DeviceChange> Take(const Uevent& event);
  std::size_t known() const { return added_.size(); }

 private:
  struct Known {
    DeviceChange change;
    std::uint64_t order = 0;  // when it was added
  };
  void MakeRoom();

  std::function<bool(const std::string&)> present_;
  std::unordered_map<std::string, Known> added_;
  std::uint64_t next_order_ = 0;
};

using DeviceChangeCallback = std::function<void(const DeviceChange&)>;

struct DeviceMonitorOptions {
  // Exists while udevd runs.
  std::string udev_control = "/run/udev/control";
};

class DeviceMonitor final : public HotPlugSource {
 public:
  // The callback runs on the monitor's thread.
  explicit DeviceMonitor(DeviceChangeCallback callback, DeviceMonitorOptions options = {});
  ~DeviceMonitor() override;
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // Opens the monitor and starts the thread; every event from the return on
  // is seen. False (logged) when no source can be opened.
  bool Start();
  // Wakes and joins the thread; no callback runs after it returns. Idempotent.
  void Stop() override;
  // "udev" or "kernel" once started, else empty.
  const std::string& source() const { return source_; }

 private:
  void Run();
  void Receive();

  DeviceChangeCallback callback_;
  DeviceMonitorOptions options_;
  DeviceChangeTracker tracker_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int stop_fd_ = -1;
  std::string source_;
  std::thread thread_;
};

}  // namespace nimbrel
