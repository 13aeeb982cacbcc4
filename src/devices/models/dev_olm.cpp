/*
 * Converts keys with the Olm key-code family and forwards matrix updates to the driver; an update
 * gives 0 unless the driver is a CDrvOlm.
 */
#include "devices/models/dev_olm.h"

#include "devices/hid/drv_olm.h"
#include "model/key_code.h"
#include "model/virtual_keys.h"

namespace nimbrel {

std::int32_t CDevOlm::keyinfo_to_hardware_code(const KeyInfo& ki) const {
  return nimbrel::keyinfo_to_hardware_code(KeyFamily::Olm, ki, svc_.keys);
}

int CDevOlm::UpdateMatrix(int toMouse) {
  auto* drv = dynamic_cast<CDrvOlm*>(m_pDrv.get());
  return drv != nullptr ? drv->UpdateMatrix(toMouse != 0, MouseSwitchKeys(), VkToHid) : 0;
}

}  // namespace nimbrel
