/*
 * Starts the demo devices as uhid devices inside the test process and confirms that each one gets
 * a hidraw node, using a libudev netlink monitor on the kernel's own uevents. VmDevices builds one
 * UhidServer per device of the demo set. Start creates all of them, then waits for one hidraw
 * "add" event per server. Unplug and Plug destroy or recreate a single server and wait for the
 * matching event. VmTest calls Start before each test, then fails or skips with the reason Start
 * gives.
 */
#include "vm/vm_fixture.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>

namespace nimbrel::vm {
namespace {

// libudev getters can return null; this maps null to an empty string, so a missing action, node or
// property never builds a std::string from a null pointer.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

KernelMonitor::KernelMonitor() : udev_(udev_new()) {
  if (!udev_) return;
  // The "kernel" source: uevents straight from the kernel, before (and
  // without) udevd.
  monitor_ = udev_monitor_new_from_netlink(udev_, "kernel");
  if (!monitor_) return;
  // If the filter or receiving cannot be set up, the monitor is dropped, so usable() is false and
  // Wait returns nullopt at once.
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
  }
}

KernelMonitor::~KernelMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

std::optional<HidrawEvent> KernelMonitor::Wait(const std::string& action, std::chrono::milliseconds timeout) {
  if (!monitor_) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{udev_monitor_get_fd(monitor_), POLLIN, 0};
    // On a timeout or a failed poll the loop goes round again and recomputes the time left, so the
    // deadline set above still ends the wait.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    udev_device* dev = udev_monitor_receive_device(monitor_);
    if (!dev) continue;
    HidrawEvent event;
    event.action = Text(udev_device_get_action(dev));
    event.devnode = Text(udev_device_get_devnode(dev));
    // HID_NAME and HID_ID are read from the hid parent only on "add", while the device can still
    // be looked up.
    if (event.action == "add") {
      udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
      if (hid) {
        event.hid_name = Text(udev_device_get_property_value(hid, "HID_NAME"));
        event.hid_id = Text(udev_device_get_property_value(hid, "HID_ID"));
      }
    }
    udev_device_unref(dev);
    // Events with another action are read and dropped, so a stray "remove" seen while waiting for
    // "add" is lost, not queued.
    if (event.action == action) return event;
  }
}

VirtualDemoIds VmDemoIds() {
  VirtualDemoIds ids;
  ids.switch_keyboard = VirtualKeyboardFamily::kOlm;
  return ids;
}

VmDevices::VmDevices() {
  set = MakeVirtualDemoSet(VmDemoIds());
  for (const auto& device : set.access->Devices()) servers.push_back(std::make_unique<UhidServer>(device));
}

bool VmDevices::Start(std::string& why) {
  if (!monitor.usable()) {
    why = "no libudev monitor on the kernel source";
    return false;
  }
  for (auto& server : servers) {
    if (const int err = server->Create(); err != 0) {
      why = "uhid: " + std::string(std::strerror(err));
      return false;
    }
  }
  // Counts one hidraw "add" per server without matching it to a server, so any hidraw add in the
  // window counts.
  for (std::size_t i = 0; i < servers.size(); ++i) {
    if (!monitor.Wait("add", kNodeTimeout)) {
      why = "no hidraw node appeared for every uhid device";
      return false;
    }
  }
  return true;
}

UhidServer& VmDevices::ServerOf(const VirtualDevice& device) {
  for (auto& server : servers) {
    if (&server->device() == &device) return *server;
  }
  std::abort();  // a device of another set: a fault of the test itself
}

bool VmDevices::Unplug(const VirtualDevice& device) {
  ServerOf(device).Destroy();
  return monitor.Wait("remove", kNodeTimeout).has_value();
}

bool VmDevices::Plug(const VirtualDevice& device) {
  // Create's error code is not kept: Plug is false on a non-zero code or when no "add" arrives
  // within kNodeTimeout.
  return ServerOf(device).Create() == 0 && monitor.Wait("add", kNodeTimeout).has_value();
}

void VmTest::SetUp() {
  std::string why;
  if (!vm.Start(why)) {
    // FAIL() returns from SetUp, so inside the guest GTEST_SKIP is never reached.
    if (std::getenv("NIMBREL_VM_GUEST") != nullptr) FAIL() << why;
    GTEST_SKIP() << why;
  }
}

}  // namespace nimbrel::vm
