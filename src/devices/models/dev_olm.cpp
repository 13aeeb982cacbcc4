#include "devices/models/dev_olm.h"

#include "model/key_code.h"

namespace nimbrel {

std::int32_t CDevOlm::keyinfo_to_hardware_code(const KeyInfo& ki) const {
  return nimbrel::keyinfo_to_hardware_code(KeyFamily::Olm, ki, svc_.keys);
}

}  // namespace nimbrel
