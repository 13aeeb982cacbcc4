#include "devices/models/device_models.h"

namespace nimbrel {

namespace {
constexpr int kKeyboardFirstFamily = 20;
constexpr int kPadFamily = 40;
}  // namespace

DeviceModels MakeDeviceModels(const ModelServices& services) {
  DeviceModels models;
  const GlobalSettings& g = services.gVar;
  if (g.nMsFw != 0) {
    models.mouse = std::make_unique<CDevVesk>(services);
    models.mouse->m_nKind = g.nMsFw;
  }
  if (g.nKbFw == kKeyboardFirstFamily) {
    models.keyboard = std::make_unique<CDevTarn>(services);
    models.keyboard->m_nKind = g.nKbFw;
  }
  if (g.nPadFw == kPadFamily) {
    models.pad = std::make_unique<CDevPad>(services);
    models.pad->m_nKind = g.nPadFw;
  }
  return models;
}

}  // namespace nimbrel
