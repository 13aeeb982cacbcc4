// The keys of the device description sections of cfg.ini (MS, SENSOR_n, KB,
// KBKEY, FN, GEST, PAD) and of ProCfg.ini (PRO_n), one table per section: how the key is spelled, what
// its value looks like, where a plain value goes and its default. The
// readers take the plain values with one loop (ReadPlainKeys) and read the
// rest themselves; describe, the data check, the tests and the fuzz target
// list the keys from the same tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "descriptions/description_values.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/keyboard_description.h"
#include "descriptions/mouse_description.h"
#include "descriptions/pad_description.h"
#include "descriptions/sensor_tables.h"

namespace nimbrel {

// What a key's value looks like in cfg.ini.
enum class KeyKind {
  kNumber,      // one number: decimal, or hexadecimal with 0x
  kText,        // text, cut to its length
  kNumbers,     // decimal numbers separated by commas
  kHexNumbers,  // hexadecimal numbers separated by commas
  kPoint,       // x,y
  kKeyLine,     // a key table line: kind, code, parameter and positions
};

template <class Record>
struct DescriptionKey {
  using Member = std::variant<std::monostate, int Record::*, std::uint32_t Record::*, std::string Record::*,
                              Point Record::*>;
  const char* name;  // as cfg.ini spells it; %d stands for a number counted from 1
  KeyKind kind;
  Member member{};       // where ReadPlainKeys puts the value; empty: the reader's own code takes it
  std::int64_t def = 0;  // a number's default; a text's length
  int count = 0;         // the largest number of a numbered key (its first %d)
};

// Reads every key of the table that has a member, in table order. Plain
// numbers and texts give no message; a point with another count than two
// numbers says so and keeps the record's value.
template <class Record>
void ReadPlainKeys(DescriptionSection& s, std::span<const DescriptionKey<Record>> keys, Record& r) {
  for (const DescriptionKey<Record>& k : keys) {
    if (const auto m = std::get_if<int Record::*>(&k.member)) {
      r.**m = s.Int(k.name, static_cast<int>(k.def));
    } else if (const auto u = std::get_if<std::uint32_t Record::*>(&k.member)) {
      r.**u = static_cast<std::uint32_t>(s.Int(k.name, static_cast<int>(k.def)));
    } else if (const auto t = std::get_if<std::string Record::*>(&k.member)) {
      r.**t = s.String(k.name, static_cast<std::size_t>(k.def));
    } else if (const auto p = std::get_if<Point Record::*>(&k.member)) {
      r.**p = s.PointValue(k.name, r.**p);
    }
  }
}

// The value of every plain key of a record, for describe.
template <class Record, class Visit>
void ForEachPlainValue(std::span<const DescriptionKey<Record>> keys, const Record& r, Visit&& visit) {
  for (const DescriptionKey<Record>& k : keys) {
    if (const auto m = std::get_if<int Record::*>(&k.member)) visit(k.name, static_cast<long long>(r.**m));
    else if (const auto u = std::get_if<std::uint32_t Record::*>(&k.member)) visit(k.name, static_cast<long long>(r.**u));
    else if (const auto t = std::get_if<std::string Record::*>(&k.member)) visit(k.name, r.**t);
    else if (const auto p = std::get_if<Point Record::*>(&k.member))
      visit(k.name, std::to_string((r.**p).x) + "," + std::to_string((r.**p).y));
  }
}

std::span<const DescriptionKey<MouseDescription>> MsSectionKeys();
std::span<const DescriptionKey<SensorCfg>> SensorSectionKeys();
std::span<const DescriptionKey<KeyboardDescription>> KbSectionKeys();
std::span<const DescriptionKey<KeyboardDescription>> KbKeySectionKeys();
std::span<const DescriptionKey<KeyboardDescription>> FnSectionKeys();
std::span<const DescriptionKey<KeyboardDescription>> GestSectionKeys();
std::span<const DescriptionKey<PadDescription>> PadSectionKeys();
// ProCfg.ini's PRO%d: the key lines of a profile template.
std::span<const DescriptionKey<DeviceDescriptions>> ProSectionKeys();

// One key as the listings see it, whatever record it fills.
struct KeyListing {
  std::string_view name;
  KeyKind kind;
  bool plain;        // read by ReadPlainKeys
  std::int64_t def;  // see DescriptionKey
  int count;
};

struct SectionListing {
  std::string_view section;  // SENSOR_%d: one per sensor slot
  int count;                 // the sensor slots; 0 for a single section
  std::vector<KeyListing> keys;
};

// Every description section with its keys.
const std::vector<SectionListing>& DescriptionSections();

// The listing of a section as cfg.ini names it (any case, SENSOR_1 ..
// SENSOR_n), or nullptr when no table covers it.
const SectionListing* FindDescriptionSection(std::string_view section);

// True when the section's table names the key (any case; a numbered key
// within its count; the second number of K%d_%d within the three modes).
bool DescriptionKeyKnown(const SectionListing& section, std::string_view key);

}  // namespace nimbrel
