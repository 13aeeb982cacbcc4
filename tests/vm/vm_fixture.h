// What the tests inside the VM share: the demo devices served over /dev/uhid
// in this process (so that a test reads the virtual devices' state directly),
// the hidraw backend on the real nodes, and a libudev monitor on the kernel's
// own events (no udevd runs in the guest).
//
// Every test file in this folder is linked into the guest program; a new
// group of tests (the apply of each device, notifications handled by the
// service thread) is one more file here using VmDevices.
#pragma once

#include <gtest/gtest.h>
#include <libudev.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/virtual/virtual_demo_set.h"
#include "platform/hidraw_access.h"
#include "support/test_pacer.h"
#include "uhid_server.h"

namespace nimbrel::vm {

// A hidraw event as the kernel announced it. What "add" saw is kept: the
// device may be gone again before anyone looks it up in sysfs.
struct HidrawEvent {
  std::string action;   // "add" / "remove"
  std::string devnode;  // "/dev/hidraw0"
  std::string hid_name; // HID_NAME of the parent HID device ("add" only)
  std::string hid_id;   // HID_ID of the parent HID device ("add" only)
};

class KernelMonitor {
 public:
  KernelMonitor();
  ~KernelMonitor();
  KernelMonitor(const KernelMonitor&) = delete;
  KernelMonitor& operator=(const KernelMonitor&) = delete;
  bool usable() const { return monitor_ != nullptr; }
  // The next hidraw event with this action, waiting at most `timeout`.
  std::optional<HidrawEvent> Wait(const std::string& action, std::chrono::milliseconds timeout);

 private:
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

// The ids of the devices served: the mouse, the first keyboard family, the
// pad and the second family as the combo's switch keyboard (0x0016).
VirtualDemoIds VmDemoIds();

class VmDevices {
 public:
  // The mouse, the first keyboard family, the pad and the second family as
  // the combo's switch keyboard (0x0016), each one uhid device.
  VmDevices();
  // Creates every device and waits until each has its hidraw node; false
  // (with the reason) when uhid or the nodes are missing.
  bool Start(std::string& why);

  VirtualDemoSet set;
  std::vector<std::unique_ptr<UhidServer>> servers;
  KernelMonitor monitor;
  HidrawAccess access;
  TestPacer pacer;

  UhidServer& ServerOf(const VirtualDevice& device);
  // Destroys / creates one device and waits for its node to go / come.
  bool Unplug(const VirtualDevice& device);
  bool Plug(const VirtualDevice& device);
};

inline constexpr std::chrono::milliseconds kNodeTimeout{5000};

// The fixture of the tests here: the devices started before each test.
// Inside the VM (NIMBREL_VM_GUEST set) a missing uhid or hidraw node is a
// failure; run elsewhere (no uhid, no permission) the tests skip.
class VmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  VmDevices vm;
};

}  // namespace nimbrel::vm
