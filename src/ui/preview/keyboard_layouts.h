// The key layouts the keyboard lighting effects move over: columns, rows,
// rings, bands, rain columns and marquee paths of a full-size keyboard, as
// virtual-key codes. 253 is the keypad Enter, 250 the Fn key between the
// application key and the right Ctrl; 226, 193 and 194 are keys outside the
// common layout (the extra ISO key and two keypad extras).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nimbrel {

using KeyIdList = std::vector<std::uint8_t>;

// Layout choices of the keyboard description: KbLayout (2 and 3 are the
// layouts with Y and Z swapped and the ISO Enter), PaomaType (1 = the loop
// path) and up to four extra key ids (EftKeyEx).
struct KbLayoutOptions {
  int KbLayout = 0;
  int PaomaType = 0;
  std::vector<std::uint8_t> EftKeyEx;
};

// Kind 24 and kind 19: the six key rows (16, 21, 21, 16, 17, 13 keys).
inline constexpr int kKbRows = 6;
std::vector<KeyIdList> KbRowLists();
// Kind 19's rows: the extra keys follow F12 in the first row.
std::vector<KeyIdList> KbRippleRows(const KbLayoutOptions& o);
// The row colours of kind 24 with the option.
inline constexpr std::uint32_t kKbRowColours[kKbRows] = {0x0000FF, 0x007DFF, 0xFF0000, 0x00FF00, 0xFF00FF, 0x00FFFF};

// Kinds 7 and 23: the 20 columns, left to right.
inline constexpr int kKbColumns = 20;
std::vector<KeyIdList> KbColumns(const KbLayoutOptions& o);
// Kind 13: the 18 diagonal bands, from the arrow keys outwards.
inline constexpr int kKbBands = 18;
std::vector<KeyIdList> KbBands(const KbLayoutOptions& o);
// Kind 15: the 22 rain columns, each top to bottom.
inline constexpr int kKbRainColumns = 22;
std::vector<KeyIdList> KbRainColumns(const KbLayoutOptions& o);
// Kind 12: 26 rings; rings 0..12 spread out from the space bar and 13..25
// spread again, so that repeating from ring 13 keeps the motion.
inline constexpr int kKbRings = 26;
inline constexpr int kKbRingRestart = 13;
std::vector<KeyIdList> KbRings();
// Kind 5: the marquee path (PaomaType 1: the loop around the keyboard;
// otherwise by KbLayout 1, 2, 3 or any other value).
KeyIdList KbMarqueePath(const KbLayoutOptions& o);

}  // namespace nimbrel
