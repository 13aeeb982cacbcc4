// The drivers of a device combination: one per family that has a device
// (devices/device_families.h: a mouse driver when MsFw is not 0, a
// first-family keyboard driver when KbFw is 20, a pad driver when PadFw is
// 40), and the combo's switch keyboard (of the family KbIC names) when the
// mouse description names switch keys.
#pragma once

#include <array>
#include <memory>

#include "devices/hid/drv_olm.h"
#include "devices/hid/drv_pad.h"
#include "devices/hid/drv_tarn.h"
#include "devices/hid/drv_vesk.h"
#include "descriptions/firmware_variants.h"
#include "model/device_role.h"
#include "model/key_catalogue.h"

namespace nimbrel {

struct GlobalSettings;
class DeviceDescriptions;

inline constexpr int kKbICTarn = 2561;
inline constexpr int kKbICOlm = 2562;

// What a family's driver is made with (DeviceFamily::make_driver). All
// must outlive the driver.
struct DriverServices {
  HidAccess& access;
  Pacer& pacer;
  UserPrompts& prompts;
  const GlobalSettings& gVar;
  DeviceDescriptions& desc;
  // The mouse's: made before the drivers when the mouse has a device.
  MouseDeviceState* mouse_state = nullptr;
  MouseSensorAccess* mouse_sensors = nullptr;
};

struct DeviceDrivers {
  DeviceDrivers() = default;
  DeviceDrivers(DeviceDrivers&&) = default;
  DeviceDrivers& operator=(DeviceDrivers&&) = default;
  // A driver's end is logged: the switch keyboard's first, then the
  // families' in the reverse of the table's order (pad, keyboard, mouse).
  ~DeviceDrivers();

  // What the mouse driver's discovery reads (mode, current DPI and lift-off
  // level per mode) and its view of the description's sensors.
  std::unique_ptr<MouseDeviceState> mouse_state;
  std::unique_ptr<MouseSensorAccess> mouse_sensors;
  // One per role (RoleIndex); none where the family has no device.
  std::array<std::unique_ptr<CHidDrv>, kDeviceRoleCount> by_role;
  CHidDrv* Get(DeviceRole role) const { return by_role[RoleIndex(role)].get(); }
  // The family's own driver type (each family's row makes its own).
  CDrvVesk* mouse() const { return static_cast<CDrvVesk*>(Get(DeviceRole::kMouse)); }
  CDrvTarn* keyboard() const { return static_cast<CDrvTarn*>(Get(DeviceRole::kKeyboard)); }
  CDrvPad* pad() const { return static_cast<CDrvPad*>(Get(DeviceRole::kPad)); }
  // The switch keyboard: one of the two, or none.
  std::unique_ptr<CDrvTarn> switch_tarn;
  std::unique_ptr<CDrvOlm> switch_olm;
};

// The access, pacer, prompts and descriptions must outlive the drivers.
// The mouse driver writes into mouse_state and may change the current
// sensor of the descriptions (AutoSw).
DeviceDrivers MakeDeviceDrivers(HidAccess& access, Pacer& pacer, UserPrompts& prompts, const GlobalSettings& gVar,
                                DeviceDescriptions& descriptions);

// The key codes the profile's keyboard section is written in: the first
// family when KbFw is 20; without that keyboard, the family of the combo's
// switch keyboard (KbIC).
KeyFamily KeyboardKeyFamily(const GlobalSettings& gVar, const DeviceDescriptions& descriptions);

// The sensor index a mouse reports for a sensor id (0 when none).
int SensorIndexOf(int sensor_id);

}  // namespace nimbrel
