#include "descriptions/description_keys.h"

#include <gtest/gtest.h>

#include "description_fixture.h"
#include "descriptions/settings_loader.h"

namespace nimbrel {
namespace {

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Every key of every description section the product ships is one a table
// knows: a misspelt key in our own data would silently read as its default.
// (OPT is the settings' own, read with the skin and language lists.)
TEST(DescriptionKeys, EveryBundledKeyIsInATable) {
  const auto data = test::SourceDir() / "data";
  for (const char* file : {"cfg.ini", "ProCfg.ini"}) {
    const IniFile ini = IniFile::Load(data / file);
    ASSERT_FALSE(ini.Sections().empty()) << file;
    for (const std::string& section : ini.Sections()) {
      const SectionListing* table = FindDescriptionSection(section);
      if (SameText(section, kOptSection)) continue;
      EXPECT_TRUE(table) << file << ": no table reads [" << section << "]";
      if (!table) continue;
      for (const std::string& key : ini.Keys(section))
        EXPECT_TRUE(DescriptionKeyKnown(*table, key)) << file << ": [" << section << "] " << key;
    }
  }
}

TEST(DescriptionKeys, SectionAndKeySpellings) {
  struct Case {
    const char* section;
    const char* key;
    bool section_known, key_known;
  };
  const Case cases[] = {
      {"MS", "ShowDpiColor", true, true},
      {"ms", "showdpicolor", true, true},  // any case, as the reader
      {"MS", "ShowDpiColour", true, false},
      {"MS", "LedOpt15", true, true},
      {"MS", "LedOpt16", true, false},  // beyond the slots: never read
      {"MS", "LedOpt0", true, false},
      {"MS", "LedOpt01", true, false},
      {"MS", "LedOpt", true, false},
      {"SENSOR_9", "K21_3", true, true},
      {"SENSOR_1", "K22_1", true, false},
      {"SENSOR_1", "K1_4", true, false},  // three modes
      {"SENSOR_1", "K1_", true, false},
      {"SENSOR_10", "DM", false, false},
      {"SENSOR_", "DM", false, false},
      {"KBKEY", "K150", true, true},
      {"KBKEY", "K151", true, false},
      {"GEST", "K11", true, false},
      {"PRO4", "K3_2", true, true},
      {"PRO5", "K3_2", false, false},
      {"PAD", "ptEft2", true, true},
      {"OPT", "MsFw", false, false},  // the settings have their own table
  };
  for (const Case& c : cases) {
    const SectionListing* table = FindDescriptionSection(c.section);
    EXPECT_EQ(table != nullptr, c.section_known) << c.section;
    EXPECT_EQ(table && DescriptionKeyKnown(*table, c.key), c.key_known) << c.section << " " << c.key;
  }
}

// A plain key's default in the table is the record's own starting value, so
// a missing key and a fresh record agree.
template <class Record>
void ExpectDefaultsOfFreshRecord(std::span<const DescriptionKey<Record>> keys, const char* section) {
  const Record fresh{};
  std::size_t i = 0;
  for (const DescriptionKey<Record>& k : keys) {
    if (k.kind != KeyKind::kNumber || std::holds_alternative<std::monostate>(k.member)) continue;
    ForEachPlainValue(std::span<const DescriptionKey<Record>>(&k, 1), fresh, [&](const char* name, const auto& v) {
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, long long>) {
        const long long def = static_cast<long long>(static_cast<std::uint32_t>(k.def));
        EXPECT_TRUE(v == k.def || v == def) << section << " " << name << " table " << k.def << " record " << v;
      }
    });
    ++i;
  }
  EXPECT_GT(i, 0u) << section;
}

TEST(DescriptionKeys, PlainDefaultsAreTheRecordsOwn) {
  ExpectDefaultsOfFreshRecord(MsSectionKeys(), "MS");
  ExpectDefaultsOfFreshRecord(SensorSectionKeys(), "SENSOR_n");
  ExpectDefaultsOfFreshRecord(KbSectionKeys(), "KB");
  ExpectDefaultsOfFreshRecord(PadSectionKeys(), "PAD");
}

}  // namespace
}  // namespace nimbrel
