/*
 * Builds one model per family that has a device, stored by role, and destroys them in the reverse
 * of the family table's order.
 */
#include "devices/models/device_models.h"

#include "devices/device_families.h"

namespace nimbrel {

DeviceModels::~DeviceModels() {
  const auto families = DeviceFamilies();
  for (auto family = families.rbegin(); family != families.rend(); ++family) by_role[RoleIndex(family->role)].reset();
}

DeviceModels MakeDeviceModels(const ModelServices& services) {
  DeviceModels models;
  const GlobalSettings& g = services.gVar;
  for (const DeviceFamily& family : DeviceFamilies()) {
    if (!family.has_device(g)) continue;
    std::unique_ptr<CHidDev> model = family.make_model(services);
    // The kind word is read through the row's member pointer into the global settings.
    model->m_nKind = g.*family.firmware;
    models.by_role[RoleIndex(family.role)] = std::move(model);
  }
  return models;
}

}  // namespace nimbrel
