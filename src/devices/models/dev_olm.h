// CDevOlm: the model of the second keyboard family, which only comes as the
// switch keyboard of a combo. It gives key codes and has no profile section
// of its own and no apply.
#pragma once

#include "devices/models/hid_dev.h"

namespace nimbrel {

class CDevOlm : public CHidDev {
 public:
  using CHidDev::CHidDev;

  int FamilyConstant() const override { return 126; }
  int KeypadEnterMatrixInx() const override { return 124; }
  std::int32_t keyinfo_to_hardware_code(const KeyInfo& ki) const override;
  int StMacro_To_HdMacro(const StMacro& /*macro*/, std::span<std::uint8_t> /*out*/) override { return 0; }
  int Apply(const ProfileRecord& /*profile*/, EventSink* /*progress_sink*/, ApplyFlags /*nFlag*/) override {
    return 0;
  }
  // The combo's switch keys in the Olm matrix; 0 without an Olm driver.
  int UpdateMatrix(int toMouse) override;
};

}  // namespace nimbrel
