// keyinfo_to_hardware_code: the 32-bit code a device's key matrix stores for
// a KeyInfo, one rule per device family. -1 means the device cannot store
// the function.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "descriptions/key_info.h"
#include "model/key_catalogue.h"
#include "model/key_context.h"

namespace nimbrel {

inline constexpr std::int32_t kInvalidKeyCode = -1;

// Settings read: nInputMethod (mouse and Tarn key combinations). Lookups
// made: the macro or bullet of kinds 5 and 12, the current sensor for the
// mouse's DPI lock. A missing macro logs its line and gives -1.
std::int32_t keyinfo_to_hardware_code(KeyFamily family, const KeyInfo& ki, const KeyContext& ctx);

// "vesk", "tarn", "olm" (any case).
std::optional<KeyFamily> ParseKeyFamily(std::string_view name);
const char* KeyFamilyName(KeyFamily family);

}  // namespace nimbrel
