// What naming and converting a key function needs from the rest of the
// program: the global settings, the language texts, the keyboard layout, the
// current mouse sensor and the macro and bullet lists. Each is passed in;
// a missing one counts as empty (no texts, US layout, no current sensor, no
// macros, default settings).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "descriptions/global_settings.h"
#include "descriptions/sensor_lookup.h"
#include "descriptions/text_table.h"
#include "model/keyboard_layout.h"

namespace nimbrel {

// The language text of an id such as "tc_click" (empty when missing).
using TextLookup = std::function<std::string(std::string_view id)>;

// The texts of a language table; the table must outlive the lookup.
inline TextLookup TextsOf(const TextTable& table) {
  return [&table](std::string_view id) { return table.Text(id); };
}

// What a key conversion needs of a macro or bullet record.
struct MacroSummary {
  std::string name;
  std::uint32_t loop_mode = 0;     // 0: play repeat_count times; 1, 2: the device's other modes
  std::uint16_t repeat_count = 0;  // 0 counts as 1
};

class MacroLookup {
 public:
  virtual ~MacroLookup() = default;
  virtual std::optional<MacroSummary> FindMacro(std::uint32_t id) const = 0;
  virtual std::optional<MacroSummary> FindBullet(std::uint32_t id) const = 0;
};

struct KeyContext {
  const GlobalSettings* settings = nullptr;  // nInputMethod, nKbType
  TextLookup texts;
  const KeyboardLayout* layout = nullptr;
  const SensorLookup* sensor = nullptr;
  const MacroLookup* macros = nullptr;

  int InputMethod() const { return settings ? settings->nInputMethod : 0; }
  int KbType() const { return settings ? settings->nKbType : 0; }
  std::string Text(std::string_view id) const { return texts ? texts(id) : std::string(); }
  std::string CharacterOf(std::uint8_t vk) const;
  std::optional<SensorLevels> CurrentSensor() const {
    return sensor ? sensor->CurrentSensorLevels() : std::nullopt;
  }
  std::optional<MacroSummary> FindMacro(std::uint32_t id) const {
    return macros ? macros->FindMacro(id) : std::nullopt;
  }
  std::optional<MacroSummary> FindBullet(std::uint32_t id) const {
    return macros ? macros->FindBullet(id) : std::nullopt;
  }
};

inline std::string KeyContext::CharacterOf(std::uint8_t vk) const {
  if (layout) return layout->CharacterOf(vk);
  return UsKeyboardLayout().CharacterOf(vk);
}

}  // namespace nimbrel
