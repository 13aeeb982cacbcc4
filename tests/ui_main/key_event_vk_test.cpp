// The table from key events to stored codes, case by case: the sides of the
// modifiers by keysym and by position, the keypad, positions that another
// layout types other characters on, and keys without a position.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/main/key_event_vk.h"
#include "ui/ui_fixture.h"

namespace nimbrel {
namespace {

// Expected is the stored code VirtualKeyFrom must give; 0 means the key has no code.
struct Case {
  const char* what;
  KeyEventFacts facts;
  int expected;
};

// The arguments are reordered into KeyEventFacts{key, mods, scan, sym}. A zero scan or keysym
// stands for an absent fact, so a case that passes only the Qt key tests the fallback.
KeyEventFacts F(int key, std::uint32_t scan = 0, std::uint32_t sym = 0, Qt::KeyboardModifiers mods = {}) {
  return KeyEventFacts{key, mods, scan, sym};
}

// The side of a modifier comes from the keysym or, failing that, the position; with neither it is
// the left side (160 for Shift, 91 for Meta). For letters the position wins over the typed
// character: Key_Q and Key_A at position 38 both give 65. A Qt key of 0 with position 27 still
// yields 82.
TEST(KeyEventVk, TableOfCases) {
  const Case cases[] = {
      {"left shift by keysym", F(Qt::Key_Shift, 0, 0xffe1), 160},
      {"right shift by keysym", F(Qt::Key_Shift, 0, 0xffe2), 161},
      {"right shift by position", F(Qt::Key_Shift, 62), 161},
      {"shift of unknown side is left", F(Qt::Key_Shift), 160},
      {"left ctrl", F(Qt::Key_Control, 37, 0xffe3), 162},
      {"right ctrl by keysym", F(Qt::Key_Control, 0, 0xffe4), 163},
      {"right ctrl by position", F(Qt::Key_Control, 105), 163},
      {"left alt", F(Qt::Key_Alt, 64, 0xffe9), 164},
      {"right alt", F(Qt::Key_Alt, 108, 0xffea), 165},
      {"AltGr", F(Qt::Key_AltGr, 108, 0xfe03), 165},
      {"left windows key", F(Qt::Key_Super_L, 133, 0xffeb), 91},
      {"right windows key", F(Qt::Key_Super_R, 134, 0xffec), 92},
      {"meta with right position", F(Qt::Key_Meta, 134), 92},
      {"meta of unknown side", F(Qt::Key_Meta), 91},
      {"keypad enter by keysym", F(Qt::Key_Enter, 0, 0xff8d, Qt::KeypadModifier), 253},
      {"keypad enter without facts", F(Qt::Key_Enter), 253},
      {"keypad enter by position", F(Qt::Key_Return, 104), 253},
      {"main enter", F(Qt::Key_Return, 36, 0xff0d), 13},
      {"keypad 7 with num lock", F(Qt::Key_7, 79, 0xffb7, Qt::KeypadModifier), 103},
      {"keypad 7 without num lock is Home", F(Qt::Key_Home, 79, 0xff95, Qt::KeypadModifier), 36},
      {"keypad plus", F(Qt::Key_Plus, 86, 0, Qt::KeypadModifier), 107},
      {"keypad decimal", F(Qt::Key_Comma, 91, 0, Qt::KeypadModifier), 110},
      {"letter A at its position", F(Qt::Key_A, 38), 65},
      {"the key that types Q on AZERTY is the A position", F(Qt::Key_Q, 38), 65},
      {"the key that types Z on QWERTZ is the Y position", F(Qt::Key_Z, 29), 89},
      {"shifted digit row keeps the digit", F(Qt::Key_Exclam, 10), 49},
      {"shifted digit without position", F(Qt::Key_Exclam), 49},
      {"German sharp s at the minus position", F(Qt::Key_ssharp, 20), 189},
      {"semicolon without position", F(Qt::Key_Colon), 186},
      {"ISO extra key", F(Qt::Key_Less, 94), 226},
      {"letter without position", F(Qt::Key_M), 77},
      {"input method held key: the key at its position", F(0, 27), 82},
      {"unknown key without position", F(Qt::Key_unknown), 0},
      {"F1", F(Qt::Key_F1, 67), 112},
      {"F24", F(Qt::Key_F24), 135},
      {"escape", F(Qt::Key_Escape, 9), 27},
      {"space", F(Qt::Key_Space, 65), 32},
      {"arrow left", F(Qt::Key_Left, 113), 37},
      {"print screen", F(Qt::Key_Print, 107), 44},
      {"menu key", F(Qt::Key_Menu, 135), 93},
      {"mute", F(Qt::Key_VolumeMute, 121), 173},
      {"play/pause", F(Qt::Key_MediaTogglePlayPause, 172), 179},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFrom(c.facts), c.expected) << c.what;
}

// Type 1 swaps 89 and 90 in both directions, the Z-for-Y rule the capture cases rely on. Type 2
// swaps 65 and 81 and moves 77 to 186 and 188 to 77. Codes a type leaves alone, and type -1, pass
// through unchanged.
TEST(KeyEventVk, KbTypeCaptureTranslation) {
  struct T {
    int kb_type, in, out;
  } cases[] = {
      {0, 89, 89}, {1, 89, 90}, {1, 90, 89}, {1, 186, 219}, {1, 65, 65},  {2, 65, 81}, {2, 81, 65},
      {2, 77, 186}, {2, 188, 77}, {2, 223, 191}, {3, 89, 89}, {3, 220, 192}, {4, 186, 186}, {-1, 90, 90},
  };
  for (const T& t : cases) EXPECT_EQ(CaptureKbType(t.in, t.kb_type), t.out) << t.kb_type << " " << t.in;
}

TEST(KeyEventVk, OffscreenEventsUseTheKeysMeaning) {
  test::App();
  // The offscreen platform has no positions: the Qt key decides.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 62, 0xffe2, 0);
  // The same scan 62 and keysym 0xffe2 give 161 through VirtualKeyFrom in the table. Here the
  // result is 160, the left-side default that applies when no side is known.
  EXPECT_EQ(VirtualKeyOf(shift), 160);
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(VirtualKeyOf(a), 65);
  QKeyEvent kp(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
  // With no native facts at all, Key_Enter with KeypadModifier is enough for the keypad code 253.
  EXPECT_EQ(VirtualKeyOf(kp), 253);
}

TEST(KeyEventVk, Modifiers) {
  // The plain codes 16 to 18, both windows keys and the sided codes 160 to 165 are modifiers.
  // Their neighbours 15, 19, 93, 159 and 166 are not, and neither is the keypad enter code 253.
  for (int c : {16, 17, 18, 91, 92, 160, 161, 162, 163, 164, 165}) EXPECT_TRUE(IsModifierVk(c)) << c;
  for (int c : {0, 15, 19, 65, 93, 159, 166, 253}) EXPECT_FALSE(IsModifierVk(c)) << c;
}

}  // namespace
}  // namespace nimbrel
