// CDevPad: the pad model. It owns the pad section of every profile; a reset
// gives every effect record the pad's default timing, brightness, direction
// and colours, then the LedParam numbers of the description pick the effect.
#pragma once

#include "devices/models/hid_dev.h"

namespace nimbrel {

class CDevPad : public CHidDev {
 public:
  using CHidDev::CHidDev;

  int FamilyConstant() const override { return 1; }
  int KeypadEnterMatrixInx() const override { return 1; }
  void ResetProfile(ProfileRecord& profile) override;
};

inline constexpr std::array<std::uint32_t, kPadEffectColours> kPadResetColours = {
    0x0000FF, 0xFF0000, 0x00FF00, 0xFF0080, 0x03C6FA, 0x6A03FA, 0xFFFFFF};

}  // namespace nimbrel
