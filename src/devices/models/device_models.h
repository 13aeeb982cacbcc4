// The models of a device combination, as the main window creates them: one
// per family that has a device (devices/device_families.h: a mouse when MsFw
// is not 0, a first-family keyboard when KbFw is 20, a pad when PadFw is 40). Each model's kind word is its family's
// value. The models start without drivers; whoever talks to the devices
// hands each its driver (CHidDev::SetDriver).
#pragma once

#include <memory>

#include "devices/models/dev_pad.h"
#include "devices/models/dev_tarn.h"
#include "devices/models/dev_vesk.h"
#include "model/device_role.h"

namespace nimbrel {

struct DeviceModels {
  std::unique_ptr<CDevVesk> mouse;
  std::unique_ptr<CDevTarn> keyboard;
  std::unique_ptr<CDevPad> pad;

  // The model of the role; none when it is not configured.
  CHidDev* Get(DeviceRole role) const;
};

DeviceModels MakeDeviceModels(const ModelServices& services);

}  // namespace nimbrel
