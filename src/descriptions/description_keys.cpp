/*
 * Builds the per-section key listings from the typed key tables and matches names as cfg.ini
 * writes them against their patterns. Listing flattens a table of any record type into KeyListing
 * rows, DescriptionSections builds the list of all sections once, and FindDescriptionSection and
 * DescriptionKeyKnown both go through Matches, which compares letters without regard to case and
 * takes each %d as a number bounded by a count.
 */
#include "descriptions/description_keys.h"

#include <cctype>

namespace nimbrel {
namespace {

constexpr int kKeyLineModes = 3;  // K<key>_<mode> of the sensor sections

template <class Record>
std::vector<KeyListing> Listing(std::span<const DescriptionKey<Record>> keys) {
  std::vector<KeyListing> out;
  for (const auto& k : keys) {
    // plain is true exactly when the key names a member for ReadPlainKeys to fill.
    out.push_back({k.name, k.kind, !std::holds_alternative<std::monostate>(k.member), k.def, k.count});
  }
  return out;
}

// tolower needs the byte as unsigned char for values above 0x7F.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// A number of one or more digits at text[at], without a leading zero, in
// 1..most; advances at past it.
bool TakeNumber(std::string_view text, std::size_t& at, int most) {
  std::size_t end = at;
  long long value = 0;
  // At most nine digits are read, so value cannot overflow; a tenth digit is left to fail the next
  // pattern letter or the end check.
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < 9) {
    value = value * 10 + (text[end] - '0');
    ++end;
  }
  // "0", "01" and a number above most are refused; with most 3, "4" fails.
  if (end == at || text[at] == '0' || value < 1 || value > most) return false;
  at = end;
  return true;
}

// The key against a spelling with %d placeholders: the first runs 1..count,
// a second one over the modes.
bool Matches(std::string_view pattern, int count, std::string_view key) {
  std::size_t k = 0;
  int placeholder = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '%' && p + 1 < pattern.size() && pattern[p + 1] == 'd') {
      // In "K%d_%d" the first number is bounded by the key's count and the second by the three
      // modes: with count 8, "k8_3" matches and "K8_4" does not. With count 0 no number can match.
      if (!TakeNumber(key, k, placeholder++ == 0 ? count : kKeyLineModes)) return false;
      ++p;
      continue;
    }
    if (k >= key.size() || !SameLetter(pattern[p], key[k])) return false;
    ++k;
  }
  // A key longer than the pattern fails here, e.g. "MS1" against "MS".
  return k == key.size();
}

}  // namespace

const std::vector<SectionListing>& DescriptionSections() {
  // A function-local static: built on the first call, the same vector after.
  static const std::vector<SectionListing> sections = {
      {"MS", 0, Listing(MsSectionKeys())},
      {"SENSOR_%d", kSensorSlots, Listing(SensorSectionKeys())},
      {"KB", 0, Listing(KbSectionKeys())},
      {"KBKEY", 0, Listing(KbKeySectionKeys())},
      {"FN", 0, Listing(FnSectionKeys())},
      {"GEST", 0, Listing(GestSectionKeys())},
      {"PAD", 0, Listing(PadSectionKeys())},
      {"PRO%d", kProfileTemplates, Listing(ProSectionKeys())},
  };
  return sections;
}

const SectionListing* FindDescriptionSection(std::string_view section) {
  for (const SectionListing& s : DescriptionSections()) {
    if (Matches(s.section, s.count, section)) return &s;
  }
  return nullptr;
}

bool DescriptionKeyKnown(const SectionListing& section, std::string_view key) {
  for (const KeyListing& k : section.keys) {
    if (Matches(k.name, k.count, key)) return true;
  }
  return false;
}

}  // namespace nimbrel
