/*
 * Turns one key event into macro lines: a repeat of the last event is dropped, the line limit is
 * checked, and a delay line for the gap since the last event can come before the press or release
 * line.
 */
#include "ui/keys/macro_recorder.h"

#include "ui/keys/combo_capture.h"

namespace nimbrel {

bool MacroRecorder::OnKey(std::uint8_t vk, bool down, std::uint64_t now_ms, bool auto_delay,
                          const RecordLimits& limits, std::vector<MacroLine>& lines) {
  if (have_prev_ && vk == prev_vk_ && down == prev_down_) return false;  // held key repeating
  if (limits.count_events) {
    const int max = limits.max_events > 0 ? limits.max_events : 170;
    if (count_ >= max) return false;
    ++count_;
  } else if (limits.buffer_full && limits.buffer_full(lines)) {
    return false;
  }
  if (auto_delay && !lines.empty() && have_prev_) {
    // A clock that goes backwards gives a zero gap, which writes no delay line. A 250 ms gap with
    // a max_delay of 200 writes 200.
    std::uint64_t gap = now_ms >= prev_ms_ ? now_ms - prev_ms_ : 0;
    if (limits.max_delay > 0 && gap > static_cast<std::uint64_t>(limits.max_delay))
      gap = static_cast<std::uint64_t>(limits.max_delay);
    if (gap > 0) lines.push_back({MacroLine::kDelay, static_cast<std::uint32_t>(gap)});
  }
  lines.push_back({down ? MacroLine::kPress : MacroLine::kRelease, TranslateCapturedKey(vk, limits.kb_type)});
  prev_vk_ = vk;
  prev_down_ = down;
  have_prev_ = true;
  prev_ms_ = now_ms;
  return true;
}

}  // namespace nimbrel
