// Every USB id the program opens a device under, from the descriptions of
// the configured families and the fixed ids that are searched whatever
// cfg.ini says: the mouse's two alternative product ids (under the mouse's
// vendor id) and the combo's switch-keyboard monitor ids. The udev rule,
// the software-centre hints and the data checker all list these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {

struct GlobalSettings;
class DeviceDescriptions;

struct DeviceUsbId {
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
  // "mouse", "keyboard", "pad", "switch keyboard".
  std::string role;
  // true: named by cfg.ini; false: one of the fixed search ids.
  bool configured = false;

  friend bool operator==(const DeviceUsbId&, const DeviceUsbId&) = default;
};

// In the order mouse, keyboard, pad, switch keyboard; an id already listed
// is not repeated (the first role keeps it). Ids with a zero vendor or
// product are left out: such a device is never opened.
std::vector<DeviceUsbId> DeviceUsbIds(const GlobalSettings& gVar, const DeviceDescriptions& descriptions);

}  // namespace nimbrel
