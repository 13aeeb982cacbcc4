// The keystroke capture of the function picker: modifiers and up to two
// keys pressed within a second of each other, with key repeats ignored and
// the keyboard type's translation applied. Plain C++: the dialog feeds it
// key events with a monotonic millisecond time.
#pragma once

#include <cstdint>

#include "ui/keys/key_popups.h"

namespace nimbrel {

// The HID modifier bit of a modifier key's virtual-key code (Shift, Ctrl,
// Alt, either side, the Windows keys); 0 for other keys.
std::uint8_t ModifierBitOf(std::uint8_t vk);

// The stored code of a captured key under KbType: the key whose name under
// that keyboard type is the one the user pressed.
std::uint8_t TranslateCapturedKey(std::uint8_t vk, int kb_type);

class ComboCapture {
 public:
  ComboCapture(bool combo_rec, int kb_type) : combo_rec_(combo_rec), kb_type_(kb_type) {}

  void OnKey(std::uint8_t vk, bool down, std::uint64_t now_ms);
  const CapturedKeys& Keys() const { return keys_; }
  void Clear() { keys_ = {}; }

 private:
  bool combo_rec_;
  int kb_type_;
  CapturedKeys keys_;
  std::uint8_t prev_vk_ = 0;
  bool prev_down_ = false;
  bool have_prev_ = false;
  std::uint64_t prev_down_ms_ = 0;
  bool have_down_time_ = false;
};

}  // namespace nimbrel
