/*
 * Builds a profile's keyboard section from the keyboard description. It fills in the default keys,
 * effect records decoded from LEDParam byte pairs and then overridden by DefLed, and the used
 * colour groups with their per-key colours; it then copies the gestures. Each group key names a
 * virtual key. FindDefaultKey maps it to a default key, and that key's matrix index picks the
 * colour slot.
 */
#include "devices/models/dev_tarn.h"

#include <algorithm>

#include "base/log.h"
#include "model/key_code.h"

namespace nimbrel {

namespace {

// The default key that a colour group names by its virtual key: a key
// function with that key, or the lone modifier key of that virtual key.
const KeyInfo* FindDefaultKey(const KeyboardDescription& kb, std::uint8_t vk) {
  // nKeyNum is clamped so that a negative or oversized count cannot reach past g_defKEY.
  const int count = std::clamp(kb.nKeyNum, 0, kMaxKbKeys);
  for (int i = 0; i < count; ++i) {
    const KeyInfo& k = kb.g_defKEY[i];
    if (k.kind() != kKindKey) continue;
    // The first match wins: either a key whose own key is vk, or a modifier-only key whose
    // modifier virtual key is vk.
    if (k.Key1 == vk || (k.Key1 == 0 && k.Modifiers != 0 && k.ModVk == vk)) return &k;
  }
  return nullptr;
}

std::uint32_t DefLedValue(const KeyboardDescription& kb, std::size_t i) {
  // DefLed entries past the end of the list read as 0.
  return i < kb.DefLed.size() ? kb.DefLed[i] : 0;
}

}  // namespace

void CDevTarn::ResetProfile(ProfileRecord& profile) {
  const KeyboardDescription& kb = svc_.desc.Kb;
  KeyboardSection& s = profile.Keyboard();
  // The section is cleared first, so nothing from the old section survives.
  s = KeyboardSection{};
  std::copy_n(kb.g_defKEY.begin(), kProfileKbKeys, s.keys.begin());

  for (int i = 0; i < kb.UsableEffectNum(); ++i) {
    const std::uint8_t a = kb.LEDParam[2 * i];
    const std::uint8_t b = kb.LEDParam[2 * i + 1];
    KbEffectRecord& r = s.effect[i];
    // In the second byte, the high nibble is speed and the low nibble is brightness, each stored
    // plus one; b = 0x3A gives speed 4 and brightness 11. For the first byte, a >= 0x90 gives
    // direction 2, and a low nibble of 7 sets the option.
    r.nSpeed = (b >> 4) + 1;
    r.nBrightness = (b & 0xF) + 1;
    r.nDirection = a >= 0x90 ? 2 : 1;
    r.bOption = (a & 0xF) == 7 ? 1 : 0;
    r.nColorIndex = 0;
    for (int c = 0; c < kKbEffectColours; ++c) r.clr[c] = kKbResetColours[c];
  }

  if (DefLedValue(kb, 0) || DefLedValue(kb, 1) || DefLedValue(kb, 2) || DefLedValue(kb, 3)) {
    const std::uint32_t effect = DefLedValue(kb, 0);
    s.nKbLedEffect() = static_cast<std::int32_t>(effect);
    // An effect index at or past kProfileKbEffects becomes the current effect, but no record is
    // overridden.
    if (effect < static_cast<std::uint32_t>(kProfileKbEffects)) {
      KbEffectRecord& r = s.effect[effect];
      r.nSpeed = static_cast<std::int32_t>(DefLedValue(kb, 1));
      r.nBrightness = static_cast<std::int32_t>(DefLedValue(kb, 2));
      const std::uint32_t direction = DefLedValue(kb, 3);
      // A DefLed direction of 0 becomes 1; the other DefLed values are taken as given.
      r.nDirection = direction == 0 ? 1 : static_cast<std::int32_t>(direction);
      r.bOption = static_cast<std::int32_t>(DefLedValue(kb, 4));
    }
  }

  s.nCurGameGroup = 0;
  // Groups 0 to VorirerGroupNum-1 are marked used, clamped to the profile's group count.
  const int groups_used = std::clamp(kb.VorirerGroupNum, 0, kProfileColourGroups);
  for (int g = 0; g < groups_used; ++g) s.groupUsed[g] = 1;

  const int groups = std::min<int>(static_cast<int>(kb.groups.size()), kProfileColourGroups);
  for (int g = 0; g < groups; ++g) {
    const ColourGroup& group = kb.groups[g];
    const int keys = std::min<int>(static_cast<int>(group.keys.size()), kProfileKbKeys);
    for (int j = 0; j < keys; ++j) {
      const std::uint8_t vk = group.keys[j];
      if (vk == 0) continue;
      const KeyInfo* key = FindDefaultKey(kb, vk);
      const std::int32_t slot = key ? static_cast<std::int32_t>(key->nMatrixInx) : -1;
      // Keys with no matching default key, or with a matrix index outside kColourGroupSlots, are
      // logged and skipped.
      if (slot < 0 || slot >= kColourGroupSlots) {
        g_pfnLog("Error Value: VorirerKey[%d][%d]=0x%x", g, j, vk);
        continue;
      }
      const std::uint8_t colour = j < static_cast<int>(group.colours.size()) ? group.colours[j] : 0;
      // Colours 1 to 8 pick from kGroupPalette. Colour 0, a missing colour, or anything above 8
      // gives the keyboard's clrVorirer.
      s.groupColour[g][slot] =
          colour >= 1 && colour <= kGroupPalette.size() ? kGroupPalette[colour - 1] : kb.clrVorirer;
    }
  }

  std::copy_n(kb.gestures.begin(), kProfileGestures, s.gestures.begin());
}

std::int32_t CDevTarn::keyinfo_to_hardware_code(const KeyInfo& ki) const {
  return nimbrel::keyinfo_to_hardware_code(KeyFamily::Tarn, ki, svc_.keys);
}

}  // namespace nimbrel
