// A product folder for the combo's key-switch keys: the bundled data (all
// but the skins) with F1, F2 and F3 (matrix positions 2, 3, 4) named as the
// switch keys of the mouse's second mode, on a keyboard whose product id is
// the one the key-switch monitor looks for.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace nimbrel::test {

inline constexpr std::array<std::uint8_t, 3> kComboSwitchKeys = {0x70, 0x71, 0x72};
// The keyboard's product id in that folder: the first id the key-switch
// monitor opens.
inline constexpr std::uint16_t kComboKeyboardPid = 0x0016;

// Writes the folder under dir and returns it; keyboard_pid gives the
// keyboard another product id.
std::filesystem::path WriteComboProduct(const std::filesystem::path& dir,
                                        std::uint16_t keyboard_pid = kComboKeyboardPid);

}  // namespace nimbrel::test
