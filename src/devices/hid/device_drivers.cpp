/*
 * Builds the driver set: the mouse's state and sensor access are created first, so that
 * DriverServices can pass their pointers to each family's make_driver, and the switch keyboard is
 * added afterwards. Also maps sensor ids to indices and picks the keyboard key family.
 */
#include "devices/hid/device_drivers.h"

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/device_families.h"
#include "devices/hid/mouse_sensor_access.h"

namespace nimbrel {

namespace {

// The casts keep only the low 16 bits of each id.
UsbId Ids(int vid, int pid) { return {static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid)}; }

}  // namespace

DeviceDrivers::~DeviceDrivers() {
  switch_olm.reset();
  switch_tarn.reset();
  const auto families = DeviceFamilies();
  // The drivers are reset in the destructor body, so they end before mouse_state and
  // mouse_sensors, which the implicit member destruction frees later and whose pointers the
  // drivers hold.
  for (auto family = families.rbegin(); family != families.rend(); ++family) by_role[RoleIndex(family->role)].reset();
}

DeviceDrivers MakeDeviceDrivers(HidAccess& access, Pacer& pacer, UserPrompts& prompts, const GlobalSettings& gVar,
                                DeviceDescriptions& d) {
  DeviceDrivers drivers;
  if (FamilyOf(DeviceRole::kMouse).has_device(gVar)) {
    drivers.mouse_state = std::make_unique<MouseDeviceState>();
    drivers.mouse_sensors = std::make_unique<DescriptionSensorAccess>(d, prompts);
  }
  // Both pointers are null when the mouse family has no device.
  const DriverServices services{access, pacer, prompts, gVar, d, drivers.mouse_state.get(), drivers.mouse_sensors.get()};
  for (const DeviceFamily& family : DeviceFamilies())
    if (family.has_device(gVar)) drivers.by_role[RoleIndex(family.role)] = family.make_driver(services);
  if (gVar.nMsFw != 0 && d.Ms.KeySwVk[0] != 0) {
    const UsbId ids = Ids(d.Ms.KbVID, d.Ms.KbPID);
    // At most one switch driver is made; a KbIC that matches neither constant leaves both empty.
    if (d.Ms.KbIC == kKbICTarn) drivers.switch_tarn = std::make_unique<CDrvTarn>(access, pacer, ids);
    if (d.Ms.KbIC == kKbICOlm) drivers.switch_olm = std::make_unique<CDrvOlm>(access, pacer, ids);
  }
  return drivers;
}

KeyFamily KeyboardKeyFamily(const GlobalSettings& gVar, const DeviceDescriptions& descriptions) {
  // && binds tighter than ?:, so Olm is chosen only when KbFw is not the first family and KbIC
  // names Olm.
  return gVar.nKbFw != kKbFwFirstFamily && descriptions.Ms.KbIC == kKbICOlm ? KeyFamily::Olm : KeyFamily::Tarn;
}

int SensorIndexOf(int sensor_id) {
  if (sensor_id == 0) return 0;
  // Searches indices 1 to 63 linearly. 0 is returned both for id 0 and for an id no index reports.
  for (int index = 1; index < 64; ++index) {
    if (GetSenosr(index) == sensor_id) return index;
  }
  return 0;
}

}  // namespace nimbrel
