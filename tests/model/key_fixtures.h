// Small fixtures for key function tests: a current sensor, macro lists and
// texts that answer with their own id.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "descriptions/key_info.h"
#include "model/key_context.h"

namespace nimbrel::test {

// Returns the same two lists on every call and never reports a missing sensor; tests that need no
// sensor set ctx.sensor to null instead.
class FakeSensor : public SensorLookup {
 public:
  FakeSensor(std::vector<std::int32_t> dpi, std::vector<std::uint8_t> lk) : dpi_(std::move(dpi)), lk_(std::move(lk)) {}
  std::optional<SensorLevels> CurrentSensorLevels() const override { return SensorLevels{dpi_, lk_}; }

 private:
  std::vector<std::int32_t> dpi_;
  std::vector<std::uint8_t> lk_;
};

// Macros and bullets are separate maps, so an id stored in one is never found through the other.
class FakeMacros : public MacroLookup {
 public:
  std::map<std::uint32_t, MacroSummary> macros;
  std::map<std::uint32_t, MacroSummary> bullets;
  std::optional<MacroSummary> FindMacro(std::uint32_t id) const override { return Find(macros, id); }
  std::optional<MacroSummary> FindBullet(std::uint32_t id) const override { return Find(bullets, id); }

 private:
  // Returns a copy of the stored summary, or nullopt when the id has no entry.
  static std::optional<MacroSummary> Find(const std::map<std::uint32_t, MacroSummary>& m, std::uint32_t id) {
    auto it = m.find(id);
    if (it == m.end()) return std::nullopt;
    return it->second;
  }
};

// Every text is its own id, except those given.
inline TextLookup IdTexts(std::map<std::string, std::string> overrides = {{"tc_ctrl", ""}}) {
  // Overrides are captured by value, so the lookup outlives its argument. By default tc_ctrl
  // answers empty, and names then fall back to the built-in "Ctrl".
  return [overrides](std::string_view id) {
    auto it = overrides.find(std::string(id));
    return it != overrides.end() ? it->second : std::string(id);
  };
}

inline KeyInfo Fun(std::uint32_t kind, std::uint32_t id, std::uint32_t param = 0) {
  KeyInfo ki;
  ki.FunID = MakeFunID(kind, id);
  ki.Param = param;
  return ki;
}

// The function id depends on whether any modifier bit is set. matrix fills nMatrixInx, which the
// Tarn Enter rows use.
inline KeyInfo Combo(std::uint8_t modifiers, std::uint8_t key1, std::uint8_t key2 = 0, int matrix = 0) {
  KeyInfo ki;
  ki.FunID = MakeFunID(kKindKey, modifiers ? kIdKeyModified : kIdKeyPlain);
  ki.Modifiers = modifiers;
  ki.Key1 = key1;
  ki.Key2 = key2;
  ki.nMatrixInx = matrix;
  return ki;
}

// Count goes in the low byte, rate in the next and target above them, matching bytes 32 to 34 in
// the KeyInfo layout test.
inline KeyInfo Fire(std::uint8_t count, std::uint8_t rate, std::uint8_t target) {
  return Fun(kKindSpecial, kIdFire, (std::uint32_t{target} << 16) | (std::uint32_t{rate} << 8) | count);
}

inline KeyInfo Macro(std::uint32_t kind, std::uint32_t macro_id) {
  KeyInfo ki = Fun(kind, 0);
  ki.MacroID = macro_id;
  return ki;
}

}  // namespace nimbrel::test
