/*
 * Turns a Qt key event into an integer key code. VirtualKeyFrom tries a fixed sequence of stages
 * in order: sided modifiers, keypad Enter, keypad keys, the key's physical position from its X
 * keycode, fixed keys, and finally the US character meaning. The first stage that gives a non-zero
 * result wins. VirtualKeyOf gathers the facts, copying native codes only on xcb and wayland.
 * CaptureKbType then remaps a code through one of three pair tables, and IsModifierVk tests a code
 * against a fixed set.
 */
#include "ui/main/key_event_vk.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <array>
#include <utility>

namespace nimbrel {

namespace {

// X keysyms of the sided modifiers and the keypad's Enter.
constexpr std::uint32_t kXkShiftL = 0xffe1, kXkShiftR = 0xffe2, kXkControlL = 0xffe3, kXkControlR = 0xffe4;
constexpr std::uint32_t kXkMetaL = 0xffe7, kXkMetaR = 0xffe8, kXkAltL = 0xffe9, kXkAltR = 0xffea;
constexpr std::uint32_t kXkSuperL = 0xffeb, kXkSuperR = 0xffec, kXkIsoLevel3Shift = 0xfe03, kXkKpEnter = 0xff8d;

// X keycodes (evdev code + 8) of the keys whose code is their US position:
// the digit row, the letters, the punctuation and the extra key beside the
// left Shift of ISO keyboards.
constexpr std::array<std::pair<std::uint32_t, int>, 48> kPositions{{
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {20, 189}, {21, 187},                                                          // - =
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'}, {33, 'P'},
    {34, 219}, {35, 221},                                                          // [ ]
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'},
    {47, 186}, {48, 222}, {49, 192}, {51, 220},                                    // ; ' ` backslash
    {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    {59, 188}, {60, 190}, {61, 191},                                               // , . /
    {94, 226},                                                                     // ISO key beside Shift
}};

// X keycodes of the right-hand modifiers and the keypad's Enter.
constexpr std::uint32_t kScRShift = 62, kScRCtrl = 105, kScRAlt = 108, kScLWin = 133, kScRWin = 134;
constexpr std::uint32_t kScKpEnter = 104;

// A linear scan of the 48 pairs, giving 0 for an unlisted keycode. Keycode 24 gives 'Q' (81),
// whatever character the layout puts on that key.
int PositionCode(std::uint32_t scan_code) {
  for (const auto& [sc, code] : kPositions)
    if (sc == scan_code) return code;
  return 0;
}

// US meaning of a character key, shifted characters included.
int UsCharacterCode(int qt_key) {
  // Letters map to uppercase ASCII: Key_C gives 67.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
  switch (qt_key) {
    // Shifted digit-row symbols map to the digit beneath them, so '!' gives '1'.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    default: return 0;
  }
}

// Keys of the numeric pad while they type digits and operators.
int KeypadCode(int qt_key) {
  // Only reached when the keypad modifier is set. Keypad digits map from 96 upward: Key_7 gives
  // 103.
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return 96 + (qt_key - Qt::Key_0);
  switch (qt_key) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    // Both the period and the comma map to 110, so either decimal separator gives the same code.
    case Qt::Key_Period: case Qt::Key_Comma: return 110;
    case Qt::Key_Slash: return 111;
    case Qt::Key_Enter: case Qt::Key_Return: return vk::kKeypadEnter;
    default: return 0;
  }
}

// Keys that are the same wherever they are: function, editing, navigation,
// lock, browser and media keys.
int FixedKeyCode(int qt_key) {
  // F1 to F24 map to consecutive codes from 112: F5 gives 116.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 112 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: return 13;
    // Key_Enter is kept apart from Key_Return, which gives 13.
    case Qt::Key_Enter: return vk::kKeypadEnter;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Select: return 41;
    case Qt::Key_Printer: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_Print: case Qt::Key_SysReq: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Sleep: return 95;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Back: return 166;
    case Qt::Key_Forward: return 167;
    case Qt::Key_Refresh: return 168;
    case Qt::Key_Stop: return 169;
    case Qt::Key_Search: return 170;
    case Qt::Key_Favorites: return 171;
    case Qt::Key_HomePage: return 172;
    case Qt::Key_VolumeMute: return 173;
    case Qt::Key_VolumeDown: return 174;
    case Qt::Key_VolumeUp: return 175;
    case Qt::Key_MediaNext: return 176;
    case Qt::Key_MediaPrevious: return 177;
    case Qt::Key_MediaStop: return 178;
    case Qt::Key_MediaPlay: case Qt::Key_MediaPause: case Qt::Key_MediaTogglePlayPause: return 179;
    case Qt::Key_LaunchMail: return 180;
    case Qt::Key_LaunchMedia: return 181;
    case Qt::Key_Launch0: return 182;
    case Qt::Key_Launch1: case Qt::Key_Calculator: return 183;
    default: return 0;
  }
}

// A side is found from either the keysym or the keycode; either one matching the right-hand value
// picks the right-hand code, and everything else defaults to left.
int ModifierCode(const KeyEventFacts& f) {
  const std::uint32_t sym = f.native_virtual_key;
  const std::uint32_t sc = f.native_scan_code;
  switch (f.qt_key) {
    case Qt::Key_Shift:
      return (sym == kXkShiftR || sc == kScRShift) ? vk::kRShift : vk::kLShift;
    case Qt::Key_Control:
      return (sym == kXkControlR || sc == kScRCtrl) ? vk::kRCtrl : vk::kLCtrl;
    case Qt::Key_Alt:
      // ISO Level 3 Shift is counted as the right Alt.
      return (sym == kXkAltR || sym == kXkIsoLevel3Shift || sc == kScRAlt) ? vk::kRAlt : vk::kLAlt;
    case Qt::Key_AltGr:
      return vk::kRAlt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: {
      const bool right = f.qt_key == Qt::Key_Super_R || sym == kXkSuperR || sym == kXkMetaR || sc == kScRWin;
      const bool left = f.qt_key == Qt::Key_Super_L || sym == kXkSuperL || sym == kXkMetaL || sc == kScLWin;
      // Right only when there is right-hand evidence and none for the left. Conflicting evidence,
      // or none at all, gives the left code.
      return right && !left ? vk::kRWin : vk::kLWin;
    }
    default:
      return 0;
  }
}

}  // namespace

int VirtualKeyFrom(const KeyEventFacts& f) {
  if (const int m = ModifierCode(f)) return m;
  // Keypad Enter is found from its native codes before the keypad-modifier stage, so it does not
  // depend on that modifier flag.
  if (f.native_virtual_key == kXkKpEnter || f.native_scan_code == kScKpEnter)
    return vk::kKeypadEnter;
  if (f.modifiers.testFlag(Qt::KeypadModifier))
    if (const int k = KeypadCode(f.qt_key)) return k;
  // Position comes before the fixed and character stages. On any layout, the key at the US
  // position of Q therefore gives 'Q' rather than the character it types.
  if (f.native_scan_code != 0)
    if (const int p = PositionCode(f.native_scan_code)) return p;
  if (const int k = FixedKeyCode(f.qt_key)) return k;
  // The fallback when no native codes were copied or none matched; 0 when even the character is
  // unknown.
  return UsCharacterCode(f.qt_key);
}

int VirtualKeyOf(const QKeyEvent& event) {
  KeyEventFacts f;
  f.qt_key = event.key();
  f.modifiers = event.modifiers();
  const QString platform = QGuiApplication::platformName();
  // On other platforms the native fields stay zero. The position stage is then skipped, and
  // modifiers are sided only by a sided Qt key.
  if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
    f.native_scan_code = event.nativeScanCode();
    f.native_virtual_key = event.nativeVirtualKey();
  }
  return VirtualKeyFrom(f);
}

namespace {

using Remap = std::pair<int, int>;
constexpr std::array<Remap, 10> kKbType1{{{89, 90}, {90, 89}, {186, 219}, {187, 221}, {189, 191}, {191, 220},
                                          {192, 186}, {219, 189}, {220, 192}, {221, 187}}};
constexpr std::array<Remap, 14> kKbType2{{{65, 81}, {81, 65}, {87, 90}, {90, 87}, {77, 186}, {186, 221},
                                          {188, 77}, {190, 188}, {191, 190}, {192, 222}, {219, 189}, {221, 219},
                                          {222, 192}, {223, 191}}};
constexpr std::array<Remap, 8> kKbType3{{{186, 219}, {187, 221}, {189, 191}, {191, 220}, {192, 186}, {219, 189},
                                         {220, 192}, {221, 187}}};

template <std::size_t N>
int Apply(const std::array<Remap, N>& table, int code) {
  for (const auto& [from, to] : table)
    if (from == code) return to;
  return code;
}

}  // namespace

// Type 1 turns 89 into 90 and leaves 65 as it is; any type other than 1 to 3 returns the code
// unchanged.
int CaptureKbType(int code, int kb_type) {
  switch (kb_type) {
    case 1: return Apply(kKbType1, code);
    case 2: return Apply(kKbType2, code);
    case 3: return Apply(kKbType3, code);
    default: return code;
  }
}

bool IsModifierVk(int code) {
  // True for 16 to 18, 91, 92 and the range 160 to 165: 163 gives true, 166 gives false.
  return code == 16 || code == 17 || code == 18 || code == 91 || code == 92 || (code >= 160 && code <= 165);
}

}  // namespace nimbrel
