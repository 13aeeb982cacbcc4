// The mouse section of a profile record: the current mode, the sensor the
// section was made for, the debounce choice and three mode blocks. Only the
// mouse model fills and reads it. Offsets in the comments are from the start
// of the structure they are in; the profile record places the section at
// byte 24476.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/bytes.h"
#include "descriptions/key_info.h"

namespace nimbrel {

inline constexpr int kProfileMouseModes = 3;
inline constexpr int kMouseKeySets = 5;        // KeyMode 0..4
inline constexpr int kMouseSetKeys = 21;       // keys per key set
inline constexpr int kProfileDpiLevels = 10;
inline constexpr int kMouseLedRecords = 14;    // one per lighting effect
inline constexpr int kMouseLedColours = 8;
inline constexpr int kProfileLodValues = 8;

using MouseKeySet = std::array<KeyInfo, kMouseSetKeys>;

// One DPI level of a mode.
struct MouseDpiLevel {
  lei32 nDpiX{};
  lei32 nDpiY{};
  le32 clrDpi{};    // 0x00BBGGRR
  lei32 bDisable{};  // 1: the level is switched off
};
static_assert(sizeof(MouseDpiLevel) == 16);

// The lighting record of one effect: 15 words. The lighting pages count the
// words from the one before the record (the mode's nLedEffect for record 0),
// so their "+1 speed" is byte 0 here and their "+15 packed options" byte 56.
struct MouseLedRecord {
  lei32 nSpeed{};
  lei32 nBrightness{};
  lei32 nDirection{};  // 3 up, 4 down
  lei32 bOption{};
  std::array<le32, kMouseLedColours> clr{};
  le32 dwColorMask{};  // bit i: colour i is used
  le32 dwExtra{};      // used by the single-light page; a reset may set it from LedParam2
  le32 dwOptions{};    // single-light page: byte 0 sub-option, bytes 1 and 2 slider values
};
static_assert(std::is_standard_layout_v<MouseLedRecord>);
static_assert(sizeof(MouseLedRecord) == 60);
static_assert(offsetof(MouseLedRecord, nSpeed) == 0);
static_assert(offsetof(MouseLedRecord, nBrightness) == 4);
static_assert(offsetof(MouseLedRecord, nDirection) == 8);
static_assert(offsetof(MouseLedRecord, bOption) == 12);
static_assert(offsetof(MouseLedRecord, clr) == 16);
static_assert(offsetof(MouseLedRecord, dwColorMask) == 48);
static_assert(offsetof(MouseLedRecord, dwExtra) == 52);
static_assert(offsetof(MouseLedRecord, dwOptions) == 56);

// Everything a mouse mode carries: 10340 bytes.
struct MouseModeBlock {
  lei32 reserved0{};
  lei32 nReportRate{};  // hexadecimal-coded Hz: 0x125, 0x250, 0x500, 0x1000
  lei32 nKeyMode{};     // the active key set 0..4
  std::array<MouseKeySet, kMouseKeySets> keys{};
  // Desktop pointer settings the mode carries.
  lei32 nScrollLines{};  // wheel scroll lines, -1 = one screen
  lei32 nDblClickTime{};  // ms
  lei32 nMoveSpeed{};     // 1..20
  lei32 bEnhancePrecision{};
  lei32 nTrails{};
  std::array<MouseDpiLevel, kProfileDpiLevels> dpi{};
  lei32 bSeparateXY{};
  std::uint8_t reserved9436[8]{};
  // The lighting block: the effect index and one record per effect. The
  // two-light mouse keeps light 1's effect in bits 0..7 and light 2's in
  // bits 16..23, and its lights' records in records 0 and 1.
  lei32 nLedEffect{};
  std::array<MouseLedRecord, kMouseLedRecords> led{};
  std::uint8_t reserved10288[8]{};
  std::uint8_t nGunByte = 0;  // sent with the gun colours
  std::uint8_t reserved10297[3]{};
  std::uint8_t nLodCount = 0;  // lift-off levels
  std::uint8_t nLodLevel = 0;  // the current lift-off level
  std::uint8_t nLodMask = 0;   // bit i cleared: level i excluded
  std::uint8_t reserved10303 = 0;
  std::array<std::uint8_t, kProfileLodValues> nLodValue{};  // hardware value of each level
  std::uint8_t reserved10312[28]{};
};
static_assert(std::is_standard_layout_v<MouseModeBlock> && std::is_trivially_copyable_v<MouseModeBlock>);
static_assert(sizeof(MouseModeBlock) == 10340);
static_assert(offsetof(MouseModeBlock, nReportRate) == 4);
static_assert(offsetof(MouseModeBlock, nKeyMode) == 8);
static_assert(offsetof(MouseModeBlock, keys) == 12);
static_assert(offsetof(MouseModeBlock, nScrollLines) == 9252);
static_assert(offsetof(MouseModeBlock, nDblClickTime) == 9256);
static_assert(offsetof(MouseModeBlock, nMoveSpeed) == 9260);
static_assert(offsetof(MouseModeBlock, bEnhancePrecision) == 9264);
static_assert(offsetof(MouseModeBlock, nTrails) == 9268);
static_assert(offsetof(MouseModeBlock, dpi) == 9272);
static_assert(offsetof(MouseModeBlock, bSeparateXY) == 9432);
static_assert(offsetof(MouseModeBlock, reserved9436) == 9436);
static_assert(offsetof(MouseModeBlock, nLedEffect) == 9444);
static_assert(offsetof(MouseModeBlock, led) == 9448);
static_assert(offsetof(MouseModeBlock, reserved10288) == 10288);
static_assert(offsetof(MouseModeBlock, nGunByte) == 10296);
static_assert(offsetof(MouseModeBlock, nLodCount) == 10300);
static_assert(offsetof(MouseModeBlock, nLodLevel) == 10301);
static_assert(offsetof(MouseModeBlock, nLodMask) == 10302);
static_assert(offsetof(MouseModeBlock, nLodValue) == 10304);
static_assert(offsetof(MouseModeBlock, reserved10312) == 10312);

// The lighting block of a mode as one piece (nLedEffect, the 14 records and
// the 8 bytes after them): a reset copies mode 0's over mode 2's.
inline constexpr std::size_t kMouseLedBlockOffset = offsetof(MouseModeBlock, nLedEffect);
inline constexpr std::size_t kMouseLedBlockSize = 852;
static_assert(kMouseLedBlockOffset + kMouseLedBlockSize == offsetof(MouseModeBlock, nGunByte));

struct MouseSection {
  lei32 nCurMode{};  // 0..2
  lei32 nSensor{};   // the sensor id the section was made for
  lei32 nDebounce{};  // index into DebounceUi / DebounceHw
  std::uint8_t reserved12[8]{};
  std::array<MouseModeBlock, kProfileMouseModes> mode{};
};
static_assert(std::is_standard_layout_v<MouseSection> && std::is_trivially_copyable_v<MouseSection>);
static_assert(sizeof(MouseSection) == 31040);
static_assert(offsetof(MouseSection, nCurMode) == 0);
static_assert(offsetof(MouseSection, nSensor) == 4);
static_assert(offsetof(MouseSection, nDebounce) == 8);
static_assert(offsetof(MouseSection, mode) == 20);

}  // namespace nimbrel
