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
  if (!drv) return 0;
  keyboard::SwitchKeys keys;
  keys.vk = svc_.desc.Ms.KeySwVk;
  keys.matrix = svc_.desc.Ms.KeySwVkMatrix;
  return drv->UpdateMatrix(toMouse != 0, keys, VkToHid);
}

}  // namespace nimbrel
