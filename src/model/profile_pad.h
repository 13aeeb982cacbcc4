// The pad section of a profile record: one lighting record per pad effect.
// Only the pad model fills and reads it. Offsets in the comments are from the
// start of the section; the profile record places it at byte 55516.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/bytes.h"

namespace nimbrel {

inline constexpr int kPadEffects = 11;
inline constexpr int kPadEffectColours = 7;
// A reset zeroes the records and the word after them; the rest of the
// section is left as it is.
inline constexpr std::size_t kPadResetBytes = 620;

// One pad effect: 14 words. Word 0 of record 0 is the section's current
// effect (nPadLedEffect); word 0 of the others is unused.
struct PadEffectRecord {
  lei32 nWord0{};
  lei32 nSpeed{};
  lei32 nBrightness{};  // 0x20, 0x50, 0x70 or 0x100
  lei32 nDirection{};   // 6 clockwise, 5 anticlockwise
  lei32 bOption{};
  std::array<le32, kPadEffectColours> clr{};  // 0x00BBGGRR
  le32 dwColorMask{};  // bit i: colour i is used
  lei32 reserved52{};
};
static_assert(sizeof(PadEffectRecord) == 56);
static_assert(offsetof(PadEffectRecord, nSpeed) == 4);
static_assert(offsetof(PadEffectRecord, nBrightness) == 8);
static_assert(offsetof(PadEffectRecord, nDirection) == 12);
static_assert(offsetof(PadEffectRecord, bOption) == 16);
static_assert(offsetof(PadEffectRecord, clr) == 20);
static_assert(offsetof(PadEffectRecord, dwColorMask) == 48);

struct PadSection {
  std::array<PadEffectRecord, kPadEffects> effect{};
  std::uint8_t reserved616[124]{};

  lei32& nPadLedEffect() { return effect[0].nWord0; }
  const lei32& nPadLedEffect() const { return effect[0].nWord0; }
};
static_assert(std::is_standard_layout_v<PadSection> && std::is_trivially_copyable_v<PadSection>);
static_assert(sizeof(PadSection) == 740);
static_assert(offsetof(PadSection, effect) == 0);
static_assert(offsetof(PadSection, reserved616) == 616);

}  // namespace nimbrel
