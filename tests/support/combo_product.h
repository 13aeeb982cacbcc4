// A product folder for the combo's key-switch keys: the bundled data (all
// but the skins) with F1, F2 and F3 (matrix positions 2, 3, 4) named as the
// switch keys of the mouse's second mode.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace nimbrel::test {

inline constexpr std::array<std::uint8_t, 3> kComboSwitchKeys = {0x70, 0x71, 0x72};

// Writes the folder under dir and returns it.
std::filesystem::path WriteComboProduct(const std::filesystem::path& dir);

}  // namespace nimbrel::test
