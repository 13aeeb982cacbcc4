// The models of a device combination, as the main window creates them: one
// per family that has a device (devices/device_families.h: a mouse when MsFw
// is not 0, a first-family keyboard when KbFw is 20, a pad when PadFw is 40),
// made by the family's row. Each model's kind word is its family's firmware
// value. The models start without drivers; whoever talks to the devices
// hands each its driver (CHidDev::SetDriver).
#pragma once

#include <array>
#include <memory>

#include "devices/models/dev_pad.h"
#include "devices/models/dev_tarn.h"
#include "devices/models/dev_vesk.h"
#include "model/device_role.h"

namespace nimbrel {

struct DeviceModels {
  DeviceModels() = default;
  DeviceModels(DeviceModels&&) = default;
  DeviceModels& operator=(DeviceModels&&) = default;
  // A model goes with its driver, whose end is logged: in the reverse of
  // the table's order (pad, keyboard, mouse).
  ~DeviceModels();

  // One per role (RoleIndex); none where the family has no device.
  std::array<std::unique_ptr<CHidDev>, kDeviceRoleCount> by_role;

  // The model of the role; none when it is not configured.
  CHidDev* Get(DeviceRole role) const { return by_role[RoleIndex(role)].get(); }
  // The family's own model type (each family's row makes its own).
  CDevVesk* mouse() const { return static_cast<CDevVesk*>(Get(DeviceRole::kMouse)); }
  CDevTarn* keyboard() const { return static_cast<CDevTarn*>(Get(DeviceRole::kKeyboard)); }
  CDevPad* pad() const { return static_cast<CDevPad*>(Get(DeviceRole::kPad)); }
};

DeviceModels MakeDeviceModels(const ModelServices& services);

}  // namespace nimbrel
