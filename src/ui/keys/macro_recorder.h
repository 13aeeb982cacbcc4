// Recording keystrokes into a macro's event lines: one line per press or
// release (key repeats are one press), the time between events as delay
// lines when auto delay is on, and the editor's limits. Times come from a
// monotonic clock in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/macro_limits.h"

namespace nimbrel {

struct RecordLimits {
  bool count_events = true;  // a mouse is configured, or no keyboard: count key lines
  int max_events = 170;      // nMacroMaxEvents (170 when that is 0)
  int max_delay = 0;         // nMacroMaxDelay; 0: no cap
  int kb_type = 0;
  // Keyboard only: whether one more line overflows the keyboard's buffer.
  std::function<bool(const std::vector<MacroLine>&)> buffer_full;
};

class MacroRecorder {
 public:
  // Starts a recording: the counter is reset; the previous event is kept.
  void Start() { count_ = 0; }
  // One key event; true when lines were added.
  bool OnKey(std::uint8_t vk, bool down, std::uint64_t now_ms, bool auto_delay, const RecordLimits& limits,
             std::vector<MacroLine>& lines);
  int Count() const { return count_; }

 private:
  int count_ = 0;
  std::uint8_t prev_vk_ = 0;
  bool prev_down_ = false;
  bool have_prev_ = false;
  std::uint64_t prev_ms_ = 0;
};

}  // namespace nimbrel
