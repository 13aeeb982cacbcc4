/*
 * Maps device key codes to HID usages, remaps key codes for keyboard layouts, and turns a key code
 * into a display name. The HID map is built once at compile time as a 108-row table and then
 * spread into a 256-entry index, so each lookup is a single array read. VkName first applies the
 * keyboard-type remap and then tries fixed names, Ctrl names, digit, numpad and function key
 * ranges, text ids from the context, and finally the context's character for the key.
 */
#include "model/virtual_keys.h"

#include <array>
#include <cstdio>
#include <utility>

#include "descriptions/key_info.h"

namespace nimbrel {
namespace {

// One row of the table: a key code and the HID usage sent for it.
struct VkHid {
  std::uint8_t vk;
  std::uint8_t hid;
};

// The 108 keys a device can be told about, with their HID usages.
constexpr std::array<VkHid, 108> MakeVkHidTable() {
  // n counts the rows as they are added and is checked against the array size at the end.
  std::array<VkHid, 108> t{};
  std::size_t n = 0;
  auto add = [&](int vk, int hid) { t[n++] = VkHid{static_cast<std::uint8_t>(vk), static_cast<std::uint8_t>(hid)}; };
  // Letters run in the same order in both codes: 'C' (i = 2) maps to 0x04 + 2 = 0x06.
  for (int i = 0; i < 26; ++i) add('A' + i, 0x04 + i);
  // '1' to '9' map to 0x1E to 0x26, and '0' is added after them because its usage, 0x27, follows
  // '9'.
  for (int i = 0; i < 9; ++i) add('1' + i, 0x1E + i);
  add('0', 0x27);
  // Example: F5 is 0x70 + 4 = 0x74 and maps to 0x3A + 4 = 0x3E.
  for (int i = 0; i < 12; ++i) add(0x70 + i, 0x3A + i);  // F1..F12
  add(0x0D, 0x28);  // Enter
  add(0x1B, 0x29);  // Esc
  add(0x08, 0x2A);  // Backspace
  add(0x09, 0x2B);  // Tab
  add(0x20, 0x2C);  // Space
  add(0xBD, 0x2D);  // - _
  add(0xBB, 0x2E);  // = +
  add(0xDB, 0x2F);  // [ {
  add(0xDD, 0x30);  // ] }
  add(0xDC, 0x31);  // \ |
  add(0xBA, 0x33);  // ; :
  add(0xDE, 0x34);  // ' "
  add(0xC0, 0x35);  // ` ~
  add(0xBC, 0x36);  // , <
  add(0xBE, 0x37);  // . >
  add(0xBF, 0x38);  // / ?
  add(0x14, 0x39);  // CapsLock
  add(0x2C, 0x46);  // PrintScreen
  add(0x91, 0x47);  // Scroll Lock
  add(0x13, 0x48);  // Pause
  add(0x2D, 0x49);  // Insert
  add(0x24, 0x4A);  // Home
  add(0x21, 0x4B);  // PageUp
  add(0x2E, 0x4C);  // Delete
  add(0x23, 0x4D);  // End
  add(0x22, 0x4E);  // PageDown
  add(0x27, 0x4F);  // Right
  add(0x25, 0x50);  // Left
  add(0x28, 0x51);  // Down
  add(0x26, 0x52);  // Up
  add(0x90, 0x53);  // NumLock
  add(0x6F, 0x54);  // Num /
  add(0x6A, 0x55);  // Num *
  add(0x6D, 0x56);  // Num -
  add(0x6B, 0x57);  // Num +
  add(kVkNumpadEnter, 0x58);
  // Example: Num 3 is 0x61 + 2 = 0x63 and maps to 0x59 + 2 = 0x5B.
  for (int i = 0; i < 9; ++i) add(0x61 + i, 0x59 + i);  // Num 1..9
  add(0x60, 0x62);  // Num 0
  add(0x6E, 0x63);  // Num .
  add(0xE2, 0x64);  // the extra key beside left Shift
  add(0x5D, 0x65);  // App
  add(0xC2, 0x85);
  add(0xC1, 0x87);
  add(0xC3, 0x89);
  add(0xA2, 0xE0);  // L-Ctrl
  add(0xA0, 0xE1);  // L-Shift
  add(0xA4, 0xE2);  // L-Alt
  add(0x5B, 0xE3);  // L-Win
  add(0xA3, 0xE4);  // R-Ctrl
  add(0xA1, 0xE5);  // R-Shift
  add(0xA5, 0xE6);  // R-Alt
  add(0x5C, 0xE7);  // R-Win
  // Reaching a throw during constant evaluation makes the initializer of kVkHid ill-formed. A row
  // count other than 108 therefore fails the build instead of leaving zero rows.
  if (n != t.size()) throw "row count";  // stops the constant evaluation
  return t;
}

constexpr std::array<VkHid, 108> kVkHid = MakeVkHidTable();

constexpr std::array<std::uint8_t, 256> MakeVkHidIndex() {
  std::array<std::uint8_t, 256> index{};
  // Key codes absent from the table keep HID 0. If a key code appeared twice, its later row would
  // win.
  for (const VkHid& row : kVkHid) index[row.vk] = row.hid;
  return index;
}
constexpr std::array<std::uint8_t, 256> kVkHidIndex = MakeVkHidIndex();

using Remap = std::pair<std::uint8_t, std::uint8_t>;

template <std::size_t N>
std::uint8_t Apply(const Remap (&table)[N], std::uint8_t vk) {
  for (const Remap& r : table)
    if (r.first == vk) return r.second;
  return vk;
}

// InputMethod 1: a French keyboard.
constexpr Remap kFrenchInput[] = {
    {'A', 'Q'},   {'Q', 'A'},   {'W', 'Z'},   {'Z', 'W'},   {'M', 0xBA},  {0xBA, 0xDD},
    {0xBC, 'M'},  {0xBE, 0xBC}, {0xBF, 0xBE}, {0xC0, 0xDE}, {0xDB, 0xBD}, {0xDD, 0xDB},
    {0xDE, 0xC0}, {0xDF, 0xBF},
};
// InputMethod 2: a German keyboard.
constexpr Remap kGermanInput[] = {
    {'Y', 'Z'},   {'Z', 'Y'},   {0xBA, 0xDB}, {0xBD, 0xBF}, {0xBF, 0xDC},
    {0xC0, 0xBA}, {0xDB, 0xBD}, {0xDC, 0xC0}, {0xDD, 0xBB}, {0xBB, 0xDD},
};

// KbType naming remaps: the inverses of the key-capture tables.
constexpr Remap kKbType1[] = {
    {89, 90},   {90, 89},   {186, 192}, {187, 221}, {189, 219},
    {191, 189}, {192, 220}, {219, 186}, {220, 191}, {221, 187},
};
constexpr Remap kKbType2[] = {
    {65, 81},   {81, 65},   {87, 90},   {90, 87},   {77, 188},  {186, 77},  {188, 190},
    {189, 219}, {190, 191}, {191, 223}, {192, 222}, {219, 221}, {221, 186}, {222, 192},
};
constexpr Remap kKbType3[] = {
    {186, 192}, {187, 221}, {189, 219}, {191, 189},
    {192, 220}, {219, 186}, {220, 191}, {221, 187},
};

// Returns nullptr for any code not listed, which lets VkName fall through to its later rules.
const char* FixedName(std::uint8_t vk) {
  switch (vk) {
    case 0x08: return "Backspace";
    case 0x09: return "Tab";
    case 0x0C: return "Clr";
    case 0x0D:
    case 0x2B: return "Enter";
    case 0x10: return "Shift";
    case 0x12: return "Alt";
    case 0x13: return "Pause";
    case 0x14: return "CapsLock";
    case 0x1B: return "Esc";
    case 0x20: return "Space";
    case 0x21: return "PageUp";
    case 0x22: return "PageDown";
    case 0x23: return "End";
    case 0x24: return "Home";
    case 0x25: return "Left";
    case 0x26: return "Up";
    case 0x27: return "Right";
    case 0x28: return "Down";
    case 0x29: return "Select";
    case 0x2A: return "Print";
    case 0x2C: return "PrintScreen";
    case 0x2D: return "Insert";
    case 0x2E: return "Delete";
    case 0x2F: return "Help";
    case 0x5B: return "L_Win";
    case 0x5C: return "R_Win";
    case 0x5D: return "App";
    case 0x6A: return "Num *";
    case 0x6B: return "Num +";
    case 0x6C: return "\\";
    case 0x6D: return "Num -";
    case 0x6E: return "Num .";
    case 0x6F: return "Num /";
    case 0x90: return "NumLock";
    case 0x91: return "Scroll Lock";
    case 0xA0: return "L_Shift";
    case 0xA1: return "R_Shift";
    case 0xA4: return "L_Alt";
    case 0xA5: return "R_Alt";
    default: return nullptr;
  }
}

// Kept apart from FixedName because VkName lets the context's "tc_ctrl" text replace these names.
const char* CtrlName(std::uint8_t vk) {
  switch (vk) {
    case 0x11: return "Ctrl";
    case 0xA2: return "L_Ctrl";
    case 0xA3: return "R_Ctrl";
    default: return nullptr;
  }
}

// Returns a text id rather than a name. VkName looks it up in the context, so these names can be
// translated.
const char* TextNameId(std::uint8_t vk) {
  switch (vk) {
    case 0xAC: return "tc_kbmedia_main";
    case 0xAD: return "tc_mute";
    case 0xAE: return "tc_vol_dw";
    case 0xAF: return "tc_vol_up";
    case 0xB0: return "tc_next_media";
    case 0xB1: return "tc_pre_media";
    case 0xB2: return "tc_stop";
    case 0xB3: return "tc_PL";
    case 0xB5: return "tc_kbmedia_msel";
    case kVkLeftButton: return "tc_click";
    case kVkRightButton: return "tc_menu";
    case kVkMiddleButton: return "tc_middle";
    case kVkForwardButton: return "tc_forward";
    case kVkBackButton: return "tc_back";
    default: return nullptr;
  }
}

}  // namespace

// Gives 0 for any key code that is not in the table.
std::uint8_t VkToHid(std::uint8_t vk) { return kVkHidIndex[vk]; }

// Any input method other than 1 or 2 leaves the code unchanged.
std::uint8_t RemapForInputMethod(std::uint8_t vk, int nInputMethod) {
  switch (nInputMethod) {
    case 1: return Apply(kFrenchInput, vk);
    case 2: return Apply(kGermanInput, vk);
    default: return vk;
  }
}

// Any keyboard type outside 1 to 3 leaves the code unchanged.
std::uint8_t RemapForKbType(std::uint8_t vk, int nKbType) {
  switch (nKbType) {
    case 1: return Apply(kKbType1, vk);
    case 2: return Apply(kKbType2, vk);
    case 3: return Apply(kKbType3, vk);
    default: return vk;
  }
}

std::string VkName(std::uint8_t vk, const KeyContext& ctx) {
  // Every rule below sees the remapped code, so the name is that of the remapped key.
  vk = RemapForKbType(vk, ctx.KbType());
  if (const char* name = FixedName(vk)) return name;
  if (const char* name = CtrlName(vk)) {
    std::string ctrl = ctx.Text("tc_ctrl");
    // A non-empty "tc_ctrl" text names all three Ctrl codes alike. Otherwise the fixed name is
    // used.
    return ctrl.empty() ? std::string(name) : ctrl;
  }
  if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
  // Example: 0x63 gives "Num 3", and 0x74 on the next line gives "F5".
  if (vk >= 0x60 && vk <= 0x69) return "Num " + std::to_string(vk - 0x60);
  if (vk >= 0x70 && vk <= 0x7B) return "F" + std::to_string(vk - 0x70 + 1);
  if (const char* id = TextNameId(vk)) return ctx.Text(id);
  // 0xFF is named with an empty string instead of asking the context.
  if (vk == 0xFF) return std::string();
  return ctx.CharacterOf(vk);
}

}  // namespace nimbrel
