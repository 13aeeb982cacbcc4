// The models of a device combination, as the main window creates them: a
// mouse model when MsFw is not 0, a first-family keyboard model when KbFw is
// 20, a pad model when PadFw is 40. Each model's kind word is its family's
// value. The models start without drivers; whoever talks to the devices
// hands each its driver (CHidDev::SetDriver).
#pragma once

#include <memory>

#include "devices/models/dev_pad.h"
#include "devices/models/dev_tarn.h"
#include "devices/models/dev_vesk.h"

namespace nimbrel {

struct DeviceModels {
  std::unique_ptr<CDevVesk> mouse;
  std::unique_ptr<CDevTarn> keyboard;
  std::unique_ptr<CDevPad> pad;
};

DeviceModels MakeDeviceModels(const ModelServices& services);

}  // namespace nimbrel
