// The key capture of the message pop-up (and of the function picker, which
// keeps the same rules): key events in stored codes become a combination of
// HID modifier bits, a main key and a second key. Plain logic, no window.
#pragma once

#include <cstdint>
#include <string>

#include "model/key_context.h"

namespace nimbrel {

// HID modifier bits as stored in a KeyInfo.
namespace modbit {
inline constexpr std::uint8_t kLCtrl = 0x01, kLShift = 0x02, kLAlt = 0x04, kLWin = 0x08;
inline constexpr std::uint8_t kRCtrl = 0x10, kRShift = 0x20, kRAlt = 0x40, kRWin = 0x80;
}  // namespace modbit

struct Combination {
  std::uint8_t modifiers = 0;
  std::uint8_t key1 = 0;
  std::uint8_t key2 = 0;
  std::uint8_t spare = 0;
  bool empty() const { return modifiers == 0 && key1 == 0 && key2 == 0; }
  bool operator==(const Combination&) const = default;
};

// The last key event and the time of the last key-down, shared by every
// capture of the process: a key released after one pop-up closed is not
// taken as new by the next.
struct KeyCaptureHistory {
  int last_vk = 0;
  bool last_up = false;
  std::int64_t last_down_ms = 0;
};
KeyCaptureHistory& ProcessCaptureHistory();

// The modifier bit of a modifier code (16 and 160 left Shift, ...); 0 for
// any other code.
std::uint8_t ModifierBitOf(int vk);

class KeyCapture {
 public:
  explicit KeyCapture(KeyCaptureHistory& history) : history_(history) {}

  bool bSingleKey = false;  // every key press starts a new capture
  bool bComboRec = false;   // modifiers come from check boxes, not keys
  int nKbType = 0;          // the capture translation of other layouts

  // One event: the stored code and whether the key went up, at now_ms (a
  // monotonic clock). True when the capture changed.
  bool OnKey(int vk, bool up, std::int64_t now_ms);
  const Combination& capture() const { return capture_; }
  void Clear() { capture_ = {}; }
  void AddModifiers(std::uint8_t bits) { capture_.modifiers |= bits; }

 private:
  KeyCaptureHistory& history_;
  Combination capture_;
};

// The side-specific name of a combination: "L-Ctrl", "L-Alt", "L-Shift",
// "L-Win", "R-Ctrl", "R-Alt", "R-Shift", "R-Win" for the set bits in this
// order (the Ctrl parts use tc_ctrl after "L-"/"R-" when it is not empty),
// then the names of Key1 and Key2, joined by " + ".
std::string CaptureName(std::uint8_t modifiers, std::uint8_t key1, std::uint8_t key2, const KeyContext& keys);

}  // namespace nimbrel
