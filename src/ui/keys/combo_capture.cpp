#include "ui/keys/combo_capture.h"

#include "model/virtual_keys.h"

namespace nimbrel {

namespace {
constexpr std::uint64_t kRestartMs = 1000;
// Both sides of each modifier: a second press of either restarts.
constexpr std::uint8_t kSameModifier[] = {0x11, 0x22, 0x44, 0x88};

std::uint8_t Family(std::uint8_t bit) {
  for (std::uint8_t f : kSameModifier)
    if (f & bit) return f;
  return 0;
}
}  // namespace

std::uint8_t ModifierBitOf(std::uint8_t vk) {
  switch (vk) {
    case 17: case 162: return 0x01;  // Ctrl, left Ctrl
    case 16: case 160: return 0x02;  // Shift, left Shift
    case 18: case 164: return 0x04;  // Alt, left Alt
    case 91: return 0x08;            // left Windows
    case 163: return 0x10;
    case 161: return 0x20;
    case 165: return 0x40;
    case 92: return 0x80;
    default: return 0;
  }
}

std::uint8_t TranslateCapturedKey(std::uint8_t vk, int kb_type) {
  // The naming remap shows key u as RemapForKbType(u); a captured key is
  // stored as the u whose name is the key pressed.
  for (int u = 0; u < 256; ++u) {
    const auto code = static_cast<std::uint8_t>(u);
    if (code != vk && RemapForKbType(code, kb_type) == vk) return code;
  }
  return vk;
}

void ComboCapture::OnKey(std::uint8_t vk, bool down, std::uint64_t now_ms) {
  if (have_prev_ && vk == prev_vk_ && down == prev_down_) return;  // a key repeat
  const std::uint8_t bit = ModifierBitOf(vk);
  if (!down) {
    prev_vk_ = vk;
    prev_down_ = false;
    have_prev_ = true;
    return;
  }
  if (bit != 0) {
    if (combo_rec_) return;  // the check boxes give the modifiers
    if (keys_.modifiers & Family(bit)) keys_ = {};
  } else if (keys_.key1 != 0 && keys_.key2 != 0) {
    keys_ = {};
  }
  if (!have_down_time_ || now_ms - prev_down_ms_ >= kRestartMs) keys_ = {};
  prev_down_ms_ = now_ms;
  have_down_time_ = true;
  prev_vk_ = vk;
  prev_down_ = true;
  have_prev_ = true;
  if (bit != 0) {
    keys_.modifiers |= bit;
    return;
  }
  const std::uint8_t key = TranslateCapturedKey(vk, kb_type_);
  if (keys_.key1 == 0 || keys_.key1 == key) keys_.key1 = key;
  else if (keys_.key2 == 0) keys_.key2 = key;
}

}  // namespace nimbrel
