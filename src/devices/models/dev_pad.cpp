/*
 * Resets a profile's pad section in three steps. It zeroes the section's first kPadResetBytes,
 * then gives every effect record fixed defaults and the reset colours. Finally, the description's
 * Pad LedParam values pick the current effect and override that record's timing and option.
 */
#include "devices/models/dev_pad.h"

#include <cstring>

namespace nimbrel {

void CDevPad::ResetProfile(ProfileRecord& profile) {
  PadSection& pad = profile.Pad();
  // Only kPadResetBytes bytes are cleared; any bytes of the section past them keep their values.
  std::memset(static_cast<void*>(&pad), 0, kPadResetBytes);
  for (PadEffectRecord& r : pad.effect) {
    r.nSpeed = 2;
    r.nBrightness = 0x100;
    r.nDirection = 5;
    r.bOption = 0;
    for (int c = 0; c < kPadEffectColours; ++c) r.clr[c] = kPadResetColours[c];
    r.dwColorMask = 0xFFFF;
  }
  const std::vector<std::uint32_t>& n = svc_.desc.Pad.LedParam;
  // LedParam entries missing from the description read as 0.
  auto value = [&n](std::size_t i) { return i < n.size() ? n[i] : 0u; };
  // The override applies only if one of the first four values is nonzero. An effect index at or
  // above kPadEffects becomes the current effect, but no record is changed.
  if (value(0) || value(1) || value(2) || value(3)) {
    pad.nPadLedEffect() = static_cast<std::int32_t>(value(0));
    if (value(0) < static_cast<std::uint32_t>(kPadEffects)) {
      PadEffectRecord& r = pad.effect[value(0)];
      r.nSpeed = static_cast<std::int32_t>(value(1));
      r.nBrightness = static_cast<std::int32_t>(value(2));
      r.nDirection = static_cast<std::int32_t>(value(3));
      r.bOption = static_cast<std::int32_t>(value(4));
    }
  }
}

}  // namespace nimbrel
