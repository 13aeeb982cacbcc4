#include "devices/models/device_models.h"

#include "devices/device_families.h"

namespace nimbrel {

DeviceModels MakeDeviceModels(const ModelServices& services) {
  DeviceModels models;
  const GlobalSettings& g = services.gVar;
  if (FamilyOf(DeviceRole::kMouse).has_device(g)) {
    models.mouse = std::make_unique<CDevVesk>(services);
    models.mouse->m_nKind = g.nMsFw;
  }
  if (FamilyOf(DeviceRole::kKeyboard).has_device(g)) {
    models.keyboard = std::make_unique<CDevTarn>(services);
    models.keyboard->m_nKind = g.nKbFw;
  }
  if (FamilyOf(DeviceRole::kPad).has_device(g)) {
    models.pad = std::make_unique<CDevPad>(services);
    models.pad->m_nKind = g.nPadFw;
  }
  return models;
}

CHidDev* DeviceModels::Get(DeviceRole role) const {
  switch (role) {
    case DeviceRole::kMouse: return mouse.get();
    case DeviceRole::kKeyboard: return keyboard.get();
    case DeviceRole::kPad: return pad.get();
  }
  return nullptr;
}

}  // namespace nimbrel
