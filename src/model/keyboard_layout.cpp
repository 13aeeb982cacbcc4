/*
 * Supplies the built-in US layout: UsCharacterOf maps digit, letter and punctuation keys to their
 * characters, and UsKeyboardLayout returns that as a one-character string.
 */
#include "model/keyboard_layout.h"

namespace nimbrel {

char UsCharacterOf(std::uint8_t vk) {
  // Digit and letter virtual keys equal their ASCII codes, so 0x41 returns 'A'.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<char>(vk);
  switch (vk) {
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    case 0xE2: return '\\';  // the extra key beside left Shift
    default: return 0;
  }
}

std::string UsKeyboardLayout::CharacterOf(std::uint8_t vk) const {
  char c = UsCharacterOf(vk);
  return c ? std::string(1, c) : std::string();
}

}  // namespace nimbrel
