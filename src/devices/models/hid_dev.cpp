#include "devices/models/hid_dev.h"

namespace nimbrel {

CHidDev::CHidDev(ModelServices services, std::unique_ptr<CHidDrv> driver)
    : svc_(std::move(services)), m_pDrv(std::move(driver)) {}

CHidDev::~CHidDev() = default;

keyboard::SwitchKeys CHidDev::MouseSwitchKeys() const {
  keyboard::SwitchKeys keys;
  keys.vk = svc_.desc.Ms.KeySwVk;
  keys.matrix = svc_.desc.Ms.KeySwVkMatrix;
  return keys;
}

}  // namespace nimbrel
