// Windows virtual-key codes, the key codes that every stored key record and
// macro uses: their HID keyboard usages, the layout remaps applied before
// converting or naming them, and their display names.
#pragma once

#include <cstdint>
#include <string>

#include "model/key_context.h"

namespace nimbrel {

// HID keyboard usage of a virtual key (0 when it has none). Modifier keys
// give 0xE0..0xE7; the pseudo key 0xFD (numeric-pad Enter) gives 0x58.
std::uint8_t VkToHid(std::uint8_t vk);

// The InputMethod setting's remap, applied before VkToHid where the device
// expects the keys of another layout: 1 French, 2 German, others none.
std::uint8_t RemapForInputMethod(std::uint8_t vk, int nInputMethod);

// The KbType setting's remap, applied before a key is named: 1, 2 and 3
// name the keys of other layouts; other values remap nothing.
std::uint8_t RemapForKbType(std::uint8_t vk, int nKbType);

// Display name of one virtual key: its fixed name, the mouse button names
// for 240..244, empty for 0xFF, else the character the keyboard layout types.
std::string VkName(std::uint8_t vk, const KeyContext& ctx);

}  // namespace nimbrel
