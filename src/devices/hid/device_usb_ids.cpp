#include "devices/hid/device_usb_ids.h"

#include <algorithm>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/hid/device_change.h"
#include "devices/hid/kb_monitor.h"

namespace nimbrel {

std::vector<DeviceUsbId> DeviceUsbIds(const GlobalSettings& g, const DeviceDescriptions& d) {
  std::vector<DeviceUsbId> ids;
  auto add = [&ids](int vid, int pid, const char* role, bool configured) {
    if (vid <= 0 || vid > 0xFFFF || pid <= 0 || pid > 0xFFFF) return;
    const auto v = static_cast<std::uint16_t>(vid);
    const auto p = static_cast<std::uint16_t>(pid);
    const bool known = std::any_of(ids.begin(), ids.end(), [&](const DeviceUsbId& i) { return i.vid == v && i.pid == p; });
    if (!known) ids.push_back(DeviceUsbId{v, p, role, configured});
  };
  if (g.nMsFw != 0) {
    add(d.Ms.VID, d.Ms.PID, "mouse", true);
    // Discovery and hot plug take these two as the mouse whatever PID is
    // configured.
    add(d.Ms.VID, kMousePidAlt1, "mouse", false);
    add(d.Ms.VID, kMousePidAlt2, "mouse", false);
  }
  if (g.nKbFw != 0) add(d.Kb.VID, d.Kb.PID, "keyboard", true);
  if (g.nPadFw != 0) add(d.Pad.VID, d.Pad.PID, "pad", true);
  if (g.nMsFw != 0 && d.Ms.KeySwVk[0] != 0) add(d.Ms.KbVID, d.Ms.KbPID, "switch keyboard", true);
  // The key-switch monitor opens its collection under these ids, the
  // second when the first is not there.
  add(kKbMonitorVid, kKbMonitorPid, "switch keyboard", false);
  add(kKbMonitorVid, kKbMonitorPidAlt, "switch keyboard", false);
  return ids;
}

}  // namespace nimbrel
