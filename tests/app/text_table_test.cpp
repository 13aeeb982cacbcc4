/*
 * Exercises TextTable, which maps a fixed list of string ids to texts read from an XML document
 * whose root element is config. Ids() gives the ids in loading order, and Families() gives the
 * numbered groups that Text(name, n) reaches. LoadTextsFromBuffer decodes the bytes according to
 * their byte-order mark and fills the table, while LoadTexts reads a file first and forgives
 * differences in name case. Each load replaces every string. The last suite checks that the data
 * files in the source tree give every id a text.
 */
#include "descriptions/text_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/utf.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// Copies the characters byte for byte, so multi-byte sequences and zero bytes reach the loader as
// given.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Each numbered family follows its base id: tc_macro_loop is followed by its three numbered
// entries and then tc_macro_msg1, and tc_fire by tc_fire1 to tc_fire3 and then tc_PL.
TEST(TextTableIds, ThreeHundredThirtyNineUniqueIdsInLoadingOrder) {
  const auto& ids = TextTable::Ids();
  ASSERT_EQ(ids.size(), 339u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 339u);
  EXPECT_EQ(ids.front(), "tc_title");
  EXPECT_EQ(ids[1], "tc_mutex");
  EXPECT_EQ(ids[336], "tc_param2");
  // The tray's check items come after the table the profiles' texts follow.
  EXPECT_EQ(ids.back(), "tc_reapply");
  // A single id followed by its own numbered family.
  const auto loop = std::find(ids.begin(), ids.end(), "tc_macro_loop");
  ASSERT_NE(loop, ids.end());
  EXPECT_EQ(*(loop + 1), "tc_macro_loop1");
  EXPECT_EQ(*(loop + 4), "tc_macro_msg1");
  const auto fire = std::find(ids.begin(), ids.end(), "tc_fire");
  EXPECT_EQ(*(fire + 3), "tc_fire3");
  EXPECT_EQ(*(fire + 4), "tc_PL");
}

TEST(TextTableIds, FamiliesHaveTheirCounts) {
  std::map<std::string, int> counts;
  for (const auto& f : TextTable::Families()) counts[f.name] = f.count;
  const std::map<std::string, int> expected = {
      {"tc_mode", 3},      {"tc_chiji", 20},     {"tc_msg", 30},    {"tc_ms", 21},
      {"tc_kb", 7},        {"tc_ms_led", 15},    {"tc_ms2_led", 15}, {"tc_ms3_led", 10},
      {"tc_kb_led", 17},   {"tc_pad_led", 15},   {"tc_game_mode", 10}, {"tc_adv_str", 10},
      {"tc_bullet", 20},   {"tc_hw", 4},         {"tc_ex", 6},      {"tc_gunname", 7},
      {"tc_macro_loop", 3}, {"tc_macro_msg", 36}, {"tc_fire", 3},   {"tc_sys_str", 5}};
  EXPECT_EQ(counts, expected);
}

// Unknown ids also return empty text rather than failing.
TEST(TextTable, EveryStringEmptyBeforeLoading) {
  TextTable t;
  for (const auto& id : TextTable::Ids()) EXPECT_TRUE(t.Text(id).empty()) << id;
  EXPECT_TRUE(t.Text("tc_unknown").empty());
}

struct LoadCase {
  const char* name;
  std::string xml;
  std::map<std::string, std::string> expected;  // other ids must be empty
};

class TextTableLoad : public ::testing::TestWithParam<LoadCase> {};

// Every id is checked, so a case also fails if the load sets an id the case does not list.
TEST_P(TextTableLoad, Texts) {
  TextTable t;
  t.LoadTextsFromBuffer(Bytes(GetParam().xml));
  for (const auto& id : TextTable::Ids()) {
    const auto it = GetParam().expected.find(id);
    EXPECT_EQ(t.Text(id), it == GetParam().expected.end() ? "" : it->second) << id;
  }
}

// Traces: a root other than config loads nothing; entities and character references decode; the
// first tc_ok wins; nested config elements are searched too. Blanks around text and CDATA content
// are kept, and ids match by case, so tc_pl is ignored. A document left unclosed loads nothing at
// all, not even its complete first element.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTableLoad,
    ::testing::Values(
        LoadCase{"RootNotConfig", "<strings><tc_apply>Apply</tc_apply></strings>", {}},
        LoadCase{"Entity", "<config><tc_ok>A &amp; B &lt;&#x41;&gt;</tc_ok></config>", {{"tc_ok", "A & B <A>"}}},
        LoadCase{"OnlyApply", "<config><tc_apply>Apply</tc_apply></config>", {{"tc_apply", "Apply"}}},
        LoadCase{"FirstOccurrenceWins",
                 "<config><tc_ok>one</tc_ok><other>x</other><tc_ok>two</tc_ok></config>",
                 {{"tc_ok", "one"}}},
        LoadCase{"NestedConfig",
                 "<config><tc_ok>outer</tc_ok><config><tc_ok>inner</tc_ok><tc_cancel>Cancel</tc_cancel>"
                 "<config><tc_ms7>Mode</tc_ms7></config></config></config>",
                 {{"tc_ok", "outer"}, {"tc_cancel", "Cancel"}, {"tc_ms7", "Mode"}}},
        LoadCase{"SurroundingBlanksKeptAndCdata",
                 "<config><tc_hz>  %d Hz </tc_hz><tc_tm><![CDATA[<b>]]></tc_tm></config>",
                 {{"tc_hz", "  %d Hz "}, {"tc_tm", "<b>"}}},
        LoadCase{"CaseMatters", "<config><tc_pl>lower</tc_pl><tc_PL>upper</tc_PL></config>",
                 {{"tc_PL", "upper"}}},
        LoadCase{"Malformed", "<config><tc_ok>OK</tc_ok><tc_cancel>", {}},
        LoadCase{"Garbage", std::string("\xff\x00\x13<<&&", 7), {}},
        LoadCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes the byte-order mark, then each UTF-16 unit in the chosen byte order, high byte first for
// big-endian.
std::string Encode16(std::string_view utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : Utf8ToUtf16(utf8)) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  }
  return out;
}

// Writes the UTF-32 mark, then widens each unit to four bytes, most significant first for
// big-endian.
std::string Encode32(std::string_view utf8, bool big_endian) {
  std::string out = big_endian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  for (char16_t c : Utf8ToUtf16(utf8)) {  // the test text is in the basic plane
    const std::uint32_t v = c;
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? (3 - i) * 8 : i * 8;
      out += static_cast<char>((v >> shift) & 0xFF);
    }
  }
  return out;
}

// The same text with a non-ASCII letter is loaded as UTF-8 with a mark and as UTF-16 and UTF-32 in
// both byte orders, and each must decode to the same UTF-8 string.
TEST(TextTable, ByteOrderMarksDecideTheEncoding) {
  const std::string xml = "<config><tc_apply>Übernehmen</tc_apply></config>";
  const std::vector<std::string> files = {"\xEF\xBB\xBF" + xml, Encode16(xml, false), Encode16(xml, true),
                                          Encode32(xml, false), Encode32(xml, true)};
  for (const auto& f : files) {
    TextTable t;
    EXPECT_TRUE(t.LoadTextsFromBuffer(Bytes(f)));
    EXPECT_EQ(t.Text("tc_apply"), "Übernehmen");
  }
}

// Text(name, n) reads the id formed by appending n, so tc_ms with 12 and tc_ms12 give the same
// text; 16 is past tc_ms_led's 15 entries and gives empty text.
TEST(TextTable, FamilyLookup) {
  TextTable t;
  t.LoadTextsFromBuffer(Bytes("<config><tc_ms_led3>Breathing</tc_ms_led3><tc_ms12>Rate</tc_ms12></config>"));
  EXPECT_EQ(t.Text("tc_ms_led", 3), "Breathing");
  EXPECT_EQ(t.Text("tc_ms", 12), "Rate");
  EXPECT_EQ(t.Text("tc_ms12"), "Rate");
  EXPECT_EQ(t.Text("tc_ms_led", 16), "");
}

// Loading the second file clears tc_apply set by the first; a missing file returns false and
// leaves every string empty.
TEST(TextTable, ReloadReplacesEveryStringAndMissingFileEmptiesTable) {
  test::TempDir dir;
  dir.Write("Text/en/text.xml", "<config><tc_ok>OK</tc_ok><tc_apply>Apply</tc_apply></config>");
  dir.Write("Text/de/text.xml", "<config><tc_ok>Gut</tc_ok></config>");
  TextTable t;
  EXPECT_TRUE(t.LoadTexts(dir / "Text/en/text.xml"));
  EXPECT_EQ(t.Text("tc_apply"), "Apply");
  EXPECT_TRUE(t.LoadTexts(dir / "Text/de/text.xml"));
  EXPECT_EQ(t.Text("tc_ok"), "Gut");
  EXPECT_EQ(t.Text("tc_apply"), "");
  EXPECT_FALSE(t.LoadTexts(dir / "Text/fr/text.xml"));
  for (const auto& id : TextTable::Ids()) EXPECT_TRUE(t.Text(id).empty()) << id;
}

TEST(TextTable, FileNameCaseIsForgiven) {
  test::TempDir dir;
  dir.Write("Text.XML", "<config><tc_ok>OK</tc_ok></config>");
  TextTable t;
  EXPECT_TRUE(t.LoadTexts(dir / "text.xml"));
  EXPECT_EQ(t.Text("tc_ok"), "OK");
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

// Files absent from the source tree are skipped; each one present must load and give every id a
// non-empty text.
TEST(BundledTexts, EveryIdHasATextInEveryLanguage) {
  const auto data = test::SourceDir() / "data";
  for (const char* file : {"text.xml", "Text/en/text.xml", "Text/de/text.xml"}) {
    if (!std::filesystem::exists(data / file)) continue;
    TextTable t;
    ASSERT_TRUE(t.LoadTexts(data / file)) << file;
    for (const auto& id : TextTable::Ids()) EXPECT_FALSE(t.Text(id).empty()) << file << " " << id;
  }
}

}  // namespace
}  // namespace nimbrel
