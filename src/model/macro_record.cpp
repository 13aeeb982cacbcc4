/*
 * Reads and writes the name field of the fixed record, counts its events, and checks validity and
 * mouse-event permissions. It also turns names into file names or editor names. Names stay as
 * UTF-16 units in the record and are handed out as UTF-8, and cuts never leave a lone high
 * surrogate.
 */
#include "model/macro_record.h"

#include <cstring>

#include "base/utf.h"

namespace nimbrel {

namespace {

std::u16string NameUnits(const StMacro& m) {
  std::u16string units;
  for (const le16& u : m.name) {
    const char16_t c = static_cast<char16_t>(u.get());
    // A zero unit ends the name; without one all 40 units are read.
    if (c == 0) break;
    units.push_back(c);
  }
  return units;
}

// Cuts UTF-16 text to max units without leaving half a surrogate pair.
std::u16string CutUnits(std::u16string units, std::size_t max) {
  if (units.size() <= max) return units;
  units.resize(max);
  // A high surrogate at the cut would lose its pair, so it goes too: 39 units become 38.
  if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
  return units;
}

}  // namespace

std::string StMacro::Name() const { return Utf16ToUtf8(NameUnits(*this)); }

bool StMacro::SetName(std::string_view utf8) {
  const std::u16string full = Utf8ToUtf16(utf8);
  const std::u16string units = CutUnits(full, kMacroNameMaxChars);
  // Units past the name are zeroed, and at most 39 are used, so the 40th unit is always zero and
  // the name stays terminated.
  for (std::size_t i = 0; i < kMacroNameUnits; ++i) name[i].set(i < units.size() ? units[i] : 0);
  return units.size() == full.size();
}

bool StMacro::NameTerminated() const {
  for (const le16& u : name) {
    if (u.get() == 0) return true;
  }
  return false;
}

StMacro ZeroMacro() {
  StMacro m;
  std::memset(&m, 0, sizeof m);
  return m;
}

int MaxEventsWalked(MacroKind kind) {
  return kind == MacroKind::kBullet ? kBulletMaxEventsWalked : kMacroMaxEventsWalked;
}

int CountEvents(const StMacro& m, MacroKind kind) {
  const int limit = MaxEventsWalked(kind);
  int n = 0;
  while (n < limit && !(m.events[n].code == 0 && m.events[n].delay.get() == 0)) ++n;
  return n;
}

bool IsValidMacro(const StMacro& m) {
  return m.magic.get() == kMacroMagic && m.MacroID.get() != 0 && m.NameTerminated();
}

std::uint32_t MouseEventBit(std::uint8_t code) {
  if (code < macro_code::kLeft || code > macro_code::kScrollDown) return 0;
  // Example: kMiddle 242 gives 1 << 2 = 0x04.
  return 1u << (code - macro_code::kLeft);
}

bool HoldsOnlyAllowedMouseEvents(const StMacro& m, std::uint32_t mask) {
  const int n = CountEvents(m, MacroKind::kMacro);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t bit = MouseEventBit(m.events[i].code);
    if (bit != 0 && (bit & mask) == 0) return false;
  }
  return true;
}

std::optional<std::string> SafeFileName(std::string_view name, std::size_t max_chars) {
  std::u16string units = Utf8ToUtf16(name);
  for (char16_t& c : units) {
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    const bool refused = c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
                         c == u'<' || c == u'>' || c == u'|';
    if (control || refused) c = u'_';
  }
  std::size_t start = 0;
  while (start < units.size() && (units[start] == u'.' || units[start] == u'$' || units[start] == u' ')) ++start;
  units.erase(0, start);
  units = CutUnits(std::move(units), max_chars);
  while (!units.empty() && (units.back() == u'.' || units.back() == u' ')) units.pop_back();
  if (units.empty()) return std::nullopt;
  return Utf16ToUtf8(units);
}

std::optional<std::string> EditorName(std::string_view typed) {
  std::string name(typed);
  // Example: "Fire.mcf" becomes "Fire"; the extension cut comes before the character check, so
  // "a.b-c" passes as "a".
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  if (name.empty() || name.find_first_of("/\\?+=-*&%!#") != std::string::npos) return std::nullopt;
  return name;
}

}  // namespace nimbrel
