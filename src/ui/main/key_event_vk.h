// The one table from Qt key events to the virtual-key codes that profiles
// and macro files store. Every capture point uses it: the message pop-up's
// key capture, the function picker, macro recording, the keyboard preview.
//
// Codes stand for the key positions of a US keyboard (as the key names do,
// which ask the user's layout what a position types): letters, digits and
// punctuation come from the key's position (the X keycode, evdev + 8, on
// X11 and Wayland), so a layout that types other characters there still
// stores the same code. Without a position (another platform, a synthetic
// event) the key's US meaning is used. Left and right Shift, Ctrl, Alt and
// Windows keys are told apart (160..165, 91, 92) by keysym or position; a
// modifier of unknown side counts as the left one. The keypad's Enter is
// 253, its digits and operators the numeric-pad codes while they type
// digits. A key the input method held (no Qt key, but a position) is the key
// at that position.
#pragma once

#include <cstdint>

#include <Qt>

class QKeyEvent;

namespace nimbrel {

// What of a key event the table reads.
struct KeyEventFacts {
  int qt_key = 0;                            // QKeyEvent::key()
  Qt::KeyboardModifiers modifiers;           // KeypadModifier matters
  std::uint32_t native_scan_code = 0;        // X keycode (evdev + 8); 0: none
  std::uint32_t native_virtual_key = 0;      // X keysym; 0: none
};

// Sided modifier and special codes.
namespace vk {
inline constexpr int kLShift = 160, kRShift = 161, kLCtrl = 162, kRCtrl = 163, kLAlt = 164, kRAlt = 165;
inline constexpr int kLWin = 91, kRWin = 92;
inline constexpr int kKeypadEnter = 253;
inline constexpr int kProcessKey = 229;  // a key held by the input method
}  // namespace vk

// The stored code of one key, before any KbType translation; 0 for a key
// that has none.
int VirtualKeyFrom(const KeyEventFacts& facts);
// From a Qt event. The position is used only on platforms whose native scan
// code is the X keycode (xcb, wayland).
int VirtualKeyOf(const QKeyEvent& event);

// The KbType translation that captures apply to keys that are not
// modifiers: 1, 2 and 3 turn the codes of other layouts into those of the US
// keyboard's positions; other values translate nothing.
int CaptureKbType(int vk, int kb_type);

// True for the modifier codes (16, 17, 18, 91, 92, 160..165).
bool IsModifierVk(int vk);

}  // namespace nimbrel
