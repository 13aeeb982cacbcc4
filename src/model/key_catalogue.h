// The catalogue of key functions: every kind and id a key can hold, the
// language text that names it and the code each device family stores for it,
// and the display name of a whole KeyInfo.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "descriptions/key_info.h"
#include "model/key_context.h"

namespace nimbrel {

// Device families that store key codes: the mouse and the two keyboards.
enum class KeyFamily { Vesk, Tarn, Olm };

// A code of a catalogue row: a fixed value, none (the family cannot store
// the function), or worked out from the KeyInfo by the family's rule.
inline constexpr std::int64_t kNoCode = -1;
inline constexpr std::int64_t kRuleCode = -2;

struct CatalogueEntry {
  std::uint32_t kind;     // 1, 3 (also for kind 4) or 8
  std::uint32_t id;
  const char* text_id;    // language text of the name, or nullptr
  const char* literal;    // a fixed name where there is no text, or nullptr
  std::int64_t vesk;
  std::int64_t tarn;
  std::int64_t olm;
  std::uint16_t usage;    // media functions: HID consumer usage, else 0

  std::int64_t CodeFor(KeyFamily family) const {
    return family == KeyFamily::Vesk ? vesk : family == KeyFamily::Tarn ? tarn : olm;
  }
};

// Every row of the catalogue: mouse buttons (kind 1), media functions (kind
// 3, the same for kind 4) and special functions (kind 8), in id order.
std::span<const CatalogueEntry> KeyCatalogue();

// The row of a kind and id (kind 4 finds the kind 3 rows); nullptr when the
// catalogue has none.
const CatalogueEntry* FindCatalogueEntry(std::uint32_t kind, std::uint32_t id);

// Display name of the function a key holds; empty when it has none.
std::string GetKeyName(const KeyInfo& ki, const KeyContext& ctx);

// The name of a gun preset packed in Param (gun, trigger mode): the gun
// page's "%s %s + %s".
std::string GunPresetName(std::uint32_t param, const KeyContext& ctx);

}  // namespace nimbrel
