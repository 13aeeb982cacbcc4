// How much of a device's macro buffer a macro takes. The estimates follow the
// device families' encodings: the mouse stores 3 bytes per event, the
// keyboard 2, or 6 when a delay does not fit in 7 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "descriptions/global_settings.h"
#include "model/macro_record.h"

namespace nimbrel {

// The bytes a macro takes in the device's buffer, and the most the buffer
// holds: with a keyboard configured (alone or in a combo) 2 + 2 per event (6
// for a delay above 127 ms) of 128; mouse only 2 + 3 per event of 506. None
// when neither family stores macros.
struct MacroBufferUse {
  int size = 0;
  int limit = 0;
};
std::optional<MacroBufferUse> HardwareMacroSize(const StMacro& record, const GlobalSettings& settings);

// Whether HardwareMacroSize is above its limit; logs "is_macro_too_large: %d"
// with the size when it is.
bool is_macro_too_large(const StMacro& record, const GlobalSettings& settings);

// One line of a macro editor's event list.
struct MacroLine {
  enum Kind { kRelease = 0, kPress = 1, kDelay = 2, kMove = 3, kScroll = 4 };
  int kind = kRelease;
  std::uint32_t value = 0;  // code; delay in ms; move/scroll: code | amount << 8
};

// What an editor's lines take of the buffer: keyboard only 4 + 2 per key or
// button line + 4 per delay line above 127 ms, of 128; otherwise 2 + 3 per
// key or button line, of nMacroBufferSize.
MacroBufferUse EditorMacroSize(std::span<const MacroLine> lines, const GlobalSettings& settings);

// Whether one more line would overflow the buffer: EditorMacroSize reaches its
// limit (logs "is_macro_buffer_out: %d" for the keyboard's rule).
bool is_macro_buffer_out(std::span<const MacroLine> lines, const GlobalSettings& settings);

// The bullet editor's estimate: one per non-zero X and per non-zero Y of a
// step, one per fire line; 168 or more is full.
int BulletSizeEstimate(const StMacro& bullet);
inline constexpr int kBulletEstimateFull = 168;

}  // namespace nimbrel
