// The keyboard section of a profile record: the keys with their Fn layer,
// the keyboard pages' state, the lighting effect records, the per-key colour
// groups and the gestures. Only the keyboard model fills and reads it.
// Offsets in the comments are from the start of the section; the profile
// record places it at byte 616.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/bytes.h"
#include "descriptions/key_info.h"

namespace nimbrel {

inline constexpr int kProfileKbKeys = 132;
inline constexpr int kProfileKbEffects = 18;
inline constexpr int kKbEffectColours = 7;
inline constexpr int kProfileColourGroups = 15;
inline constexpr int kColourGroupSlots = 150;  // by the key's nMatrixInx
inline constexpr int kProfileGestures = 7;
inline constexpr int kKbPageStateBytes = 1584;
// The keyboard holds at most 32 different macros (its 128-byte macro slots).
inline constexpr int kKbMacroBuffers = 32;

// One lighting effect: 14 words. Word 0 of record 0 is the section's current
// effect (nKbLedEffect); word 0 of the others is unused.
struct KbEffectRecord {
  lei32 nWord0{};
  lei32 nSpeed{};
  lei32 nBrightness{};
  lei32 nDirection{};  // 1 or 2
  lei32 bOption{};
  std::array<le32, kKbEffectColours> clr{};  // 0x00BBGGRR
  lei32 nPageWord{};   // kept for the keyboard pages
  lei32 nColorIndex{};
};
static_assert(sizeof(KbEffectRecord) == 56);
static_assert(offsetof(KbEffectRecord, nSpeed) == 4);
static_assert(offsetof(KbEffectRecord, nBrightness) == 8);
static_assert(offsetof(KbEffectRecord, nDirection) == 12);
static_assert(offsetof(KbEffectRecord, bOption) == 16);
static_assert(offsetof(KbEffectRecord, clr) == 20);
static_assert(offsetof(KbEffectRecord, nPageWord) == 48);
static_assert(offsetof(KbEffectRecord, nColorIndex) == 52);

struct KeyboardSection {
  lei32 nKeyTable{};  // key-table selector, always 0
  std::uint8_t reserved4[4]{};
  std::array<KeyInfo, kProfileKbKeys> keys{};
  std::uint8_t pageState[kKbPageStateBytes]{};  // the keyboard pages' own state
  std::array<KbEffectRecord, kProfileKbEffects> effect{};
  std::uint8_t reserved14216[8]{};
  le16 nCurGameGroup{};  // the current colour group
  std::array<std::uint8_t, kProfileColourGroups> groupUsed{};
  std::uint8_t reserved14241[3]{};
  // The colour of each key per group, by the key's nMatrixInx.
  std::array<std::array<le32, kColourGroupSlots>, kProfileColourGroups> groupColour{};
  std::array<KeyInfo, kProfileGestures> gestures{};

  // The current effect shares its word with word 0 of effect record 0.
  lei32& nKbLedEffect() { return effect[0].nWord0; }
  const lei32& nKbLedEffect() const { return effect[0].nWord0; }
};
static_assert(std::is_standard_layout_v<KeyboardSection> && std::is_trivially_copyable_v<KeyboardSection>);
static_assert(sizeof(KeyboardSection) == 23860);
static_assert(offsetof(KeyboardSection, nKeyTable) == 0);
static_assert(offsetof(KeyboardSection, keys) == 8);
static_assert(offsetof(KeyboardSection, pageState) == 11624);
static_assert(offsetof(KeyboardSection, effect) == 13208);
static_assert(offsetof(KeyboardSection, nCurGameGroup) == 14224);
static_assert(offsetof(KeyboardSection, groupUsed) == 14226);
static_assert(offsetof(KeyboardSection, groupColour) == 14244);
static_assert(offsetof(KeyboardSection, gestures) == 23244);

}  // namespace nimbrel
