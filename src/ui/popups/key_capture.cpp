/*
 * Turns a stream of key events into one Combination of modifier bits, a main key and a second key.
 * KeyCapture keeps the current combination, while the last event and last key-down time live in
 * the KeyCaptureHistory it is given. ProcessCaptureHistory supplies one static history for the
 * whole process. CaptureName turns the parts of a combination into display text.
 */
#include "ui/popups/key_capture.h"

#include "model/virtual_keys.h"
#include "ui/main/key_event_vk.h"

namespace nimbrel {

KeyCaptureHistory& ProcessCaptureHistory() {
  static KeyCaptureHistory history;
  return history;
}

std::uint8_t ModifierBitOf(int vk) {
  switch (vk) {
    // The generic code and the left-side code of a modifier both give the left bit; right-side
    // bits come only from their own codes.
    case 16: case 160: return modbit::kLShift;
    case 17: case 162: return modbit::kLCtrl;
    case 18: case 164: return modbit::kLAlt;
    case 91: return modbit::kLWin;
    case 161: return modbit::kRShift;
    case 163: return modbit::kRCtrl;
    case 165: return modbit::kRAlt;
    case 92: return modbit::kRWin;
    default: return 0;
  }
}

namespace {

// Both sides of the modifier kind of a bit (Shift 0x22, Ctrl 0x11, ...).
std::uint8_t KindMask(std::uint8_t bit) {
  if (bit & (modbit::kLShift | modbit::kRShift)) return modbit::kLShift | modbit::kRShift;
  if (bit & (modbit::kLCtrl | modbit::kRCtrl)) return modbit::kLCtrl | modbit::kRCtrl;
  if (bit & (modbit::kLAlt | modbit::kRAlt)) return modbit::kLAlt | modbit::kRAlt;
  // Any other bit, including 0, gives the Win pair.
  return modbit::kLWin | modbit::kRWin;
}

constexpr std::int64_t kRestartAfterMs = 1000;

}  // namespace

bool KeyCapture::OnKey(int vk, bool up, std::int64_t now_ms) {
  if (vk <= 0 || vk > 255) return false;
  // A key repeat is the same code in the same direction as the last recorded event. Key-ups are
  // only recorded.
  if (vk == history_.last_vk && up == history_.last_up) return false;  // key repeat
  if (up) {
    history_.last_vk = vk;
    history_.last_up = true;
    return false;
  }
  const Combination before = capture_;
  const std::uint8_t bit = ModifierBitOf(vk);
  if (bit != 0) {
    if (bComboRec) return false;  // not even remembered as the last event
    // Pressing a second modifier of a kind already held starts over. For example, L-Shift then
    // R-Shift leaves only R-Shift.
    if (capture_.modifiers & KindMask(bit)) capture_ = {};
  } else if (capture_.key1 != 0 && capture_.key2 != 0) {
    capture_ = {};
  }
  // A press more than a second after the last key-down starts over. For example, Ctrl at 0 ms and
  // A at 1500 ms leave only A.
  if (now_ms - history_.last_down_ms >= kRestartAfterMs) capture_ = {};
  history_.last_down_ms = now_ms;
  if (bSingleKey) capture_ = {};
  if (bit != 0) {
    capture_.modifiers |= bit;
  } else {
    // OnKey writes only key1, so a new main key replaces the previous one and keeps the modifiers.
    capture_.key1 = static_cast<std::uint8_t>(CaptureKbType(vk, nKbType));
  }
  history_.last_vk = vk;
  history_.last_up = false;
  return !(capture_ == before);
}

std::string CaptureName(std::uint8_t modifiers, std::uint8_t key1, std::uint8_t key2, const KeyContext& keys) {
  const std::string ctrl = keys.Text("tc_ctrl");
  const std::string ctrl_word = ctrl.empty() ? std::string("Ctrl") : ctrl;
  struct Part {
    std::uint8_t bit;
    std::string name;
  };
  const Part parts[] = {
      {modbit::kLCtrl, "L-" + ctrl_word}, {modbit::kLAlt, "L-Alt"},  {modbit::kLShift, "L-Shift"},
      {modbit::kLWin, "L-Win"},           {modbit::kRCtrl, "R-" + ctrl_word}, {modbit::kRAlt, "R-Alt"},
      {modbit::kRShift, "R-Shift"},       {modbit::kRWin, "R-Win"},
  };
  std::string out;
  auto add = [&out](const std::string& s) {
    if (s.empty()) return;
    if (!out.empty()) out += " + ";
    out += s;
  };
  // The order of parts, not of the bits, fixes the order of the names.
  for (const Part& p : parts)
    if (modifiers & p.bit) add(p.name);
  if (key1 != 0) add(VkName(key1, keys));
  if (key2 != 0) add(VkName(key2, keys));
  return out;
}

}  // namespace nimbrel
