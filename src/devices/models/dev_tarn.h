// CDevTarn: the model of the first keyboard family. It owns the keyboard
// section of every profile: a reset fills it from the keyboard description
// (default keys, effect records from LEDParam and DefLed, the colour groups
// of the VorirerKey lists, the gestures).
#pragma once

#include "devices/models/hid_dev.h"

namespace nimbrel {

class CDevTarn : public CHidDev {
 public:
  using CHidDev::CHidDev;

  int FamilyConstant() const override { return 130; }
  int KeypadEnterMatrixInx() const override { return 130; }
  void ResetProfile(ProfileRecord& profile) override;
  std::int32_t keyinfo_to_hardware_code(const KeyInfo& ki) const override;
};

// The default effect colours of a keyboard reset.
inline constexpr std::array<std::uint32_t, kKbEffectColours> kKbResetColours = {
    0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Colours 1..8 of a VorirerKeyColor list.
inline constexpr std::array<std::uint32_t, 8> kGroupPalette = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF,
                                                               0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x0080FF};

}  // namespace nimbrel
