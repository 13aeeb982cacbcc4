/*
 * Tests ParseReportDescriptor on the canned descriptors of the supported devices and on
 * descriptors assembled item by item with Concat and the item helpers. ExpectCollections parses a
 * descriptor, requires success, then compares each top-level collection in order by usage page,
 * usage, and input, output and feature byte lengths. The remaining tests cover per-collection
 * report ids, how one collection's reports combine into a length, nesting with Push and Pop,
 * skipped long items, and refusal of malformed or over-limit input with an error text containing a
 * given phrase.
 */
#include "devices/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include "support/report_descriptors.h"

namespace nimbrel {
namespace {

using test::Bytes;
using test::Concat;

// One row per top-level collection, in descriptor order; each length includes the report id byte.
struct Expected {
  std::uint16_t usage_page;
  std::uint16_t usage;
  int input, output, feature;
};

// An ASSERT failure returns from this helper only, so the calling test still runs its later
// checks; the size check also keeps the loop from indexing past the parsed result.
void ExpectCollections(const Bytes& descriptor, const std::vector<Expected>& expected) {
  ReportDescriptorError error;
  const auto parsed = ParseReportDescriptor(descriptor, &error);
  ASSERT_TRUE(parsed) << error.text << " at " << error.offset;
  ASSERT_EQ(parsed->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& c = (*parsed)[i];
    EXPECT_EQ(c.usage_page, expected[i].usage_page);
    EXPECT_EQ(c.usage, expected[i].usage);
    EXPECT_EQ(c.InputLength(), expected[i].input);
    EXPECT_EQ(c.OutputLength(), expected[i].output);
    EXPECT_EQ(c.FeatureLength(), expected[i].feature);
  }
}

TEST(ReportDescriptor, DevicesCollections) {
  ExpectCollections(test::MouseDescriptor(),
                    {{0x01, 0x02, 6, 0, 0}, {0xFF00, 1, 0, 0, 6}, {0xFF00, 1, 0, 0, 520}, {0xFF00, 1, 8, 0, 0}});
  ExpectCollections(test::TarnKeyboardDescriptor(), {{0xFF00, 1, 0, 0, 6}, {0xFF00, 1, 0, 0, 1032}});
  ExpectCollections(test::OlmKeyboardDescriptor(), {{0xFF00, 1, 0, 0, 505}});
  ExpectCollections(test::PadDescriptor(), {{0xFF00, 1, 0, 0, 27}});
  ExpectCollections(test::SwitchKeyboardDescriptor(), {{0x0C, 1, 3, 0, 0}});
  // Without report ids the id byte still counts: 8 bytes in, 1 byte out.
  ExpectCollections(test::BootKeyboardDescriptor(), {{0x01, 0x06, 9, 2, 0}});
}

// Ids are kept per collection: mouse collection 3 declares id 7, while collection 1 has no input
// reports, so its list is empty. The boot keyboard declares no ids, so its list is empty even
// though it has input.
TEST(ReportDescriptor, ReportIdsPerCollection) {
  const auto parsed = ParseReportDescriptor(test::MouseDescriptor());
  ASSERT_TRUE(parsed);
  EXPECT_TRUE((*parsed)[3].uses_report_ids);
  EXPECT_EQ((*parsed)[3].InputReportIds(), std::vector<std::uint8_t>{7});
  EXPECT_EQ((*parsed)[0].InputReportIds(), std::vector<std::uint8_t>{1});
  EXPECT_TRUE((*parsed)[1].InputReportIds().empty());
  const auto boot = ParseReportDescriptor(test::BootKeyboardDescriptor());
  ASSERT_TRUE(boot);
  EXPECT_FALSE((*boot)[0].uses_report_ids);
  EXPECT_TRUE((*boot)[0].InputReportIds().empty());
}

// Worked numbers: report 3 has 9 data bytes plus its id byte, 10, which beats report 2's 3 + 1 =
// 4. The input report is 4 bits × 3 = 12 bits, 2 bytes, plus id 4's byte, 3.
TEST(ReportDescriptor, LongestReportOfCollectionWins) {
  // Two feature reports of one collection, 3 and 9 bytes of data, plus a
  // bit field that does not fill its last byte (12 bits → 2 bytes).
  ExpectCollections(Concat({test::UsagePage(0xFF00), test::Usage(1), test::Collection(1), test::ReportSize(8),
                            test::ReportId(2), test::ReportCount(3), test::Feature(), test::ReportId(3),
                            test::ReportCount(9), test::Feature(), test::ReportId(4), test::ReportSize(4),
                            test::ReportCount(3), test::Input(), test::EndCollection()}),
                    {{0xFF00, 1, 3, 0, 10}});
}

// Both Features belong to report 9, so their fields add up: 16 bits × 2 = 4 bytes inside the Push,
// then Pop restores size 8 and count 4, another 4 bytes; 8 + 1 id byte = 9. The second
// collection's one 8-bit input plus id 10 gives 2.
TEST(ReportDescriptor, NestedCollectionsPushPopAndExtendedUsages) {
  // Reports inside nested collections count for the top-level one; Push and
  // Pop restore the report size; a 4-byte usage names its own page.
  ExpectCollections(
      Concat({test::UsagePage(0x01), test::Usage(0xFF000001u), test::Collection(1), test::ReportId(9),
              test::ReportSize(8), test::Usage(2), test::Collection(0), test::Usage(3), test::Collection(2),
              test::ReportCount(4), test::Push(), test::ReportSize(16), test::ReportCount(2), test::Feature(),
              test::Pop(), test::Feature(), test::EndCollection(), test::EndCollection(), test::EndCollection(),
              // The page in force at the collection item counts, not the one
              // in force at the usage item.
              test::Usage(5), test::UsagePage(0x0C), test::Collection(1), test::ReportId(10), test::ReportCount(1),
              test::Input(), test::EndCollection()}),
      {{0xFF00, 1, 0, 0, 9}, {0x0C, 5, 2, 0, 0}});
}

// 0xFE opens a long item whose next bytes give 3 data bytes and tag 0x10; skipping exactly those 3
// leaves the pad descriptor parsing as it does alone.
TEST(ReportDescriptor, LongItemsAreSkipped) {
  ExpectCollections(Concat({{0xFE, 3, 0x10, 0xAA, 0xBB, 0xCC}, test::PadDescriptor()}), {{0xFF00, 1, 0, 0, 27}});
}

// Each case must fail and its error text must contain the phrase. deep and pushes go one level
// past their limits. In huge, size 256 and count 16384 each pass on their own, but two unnumbered
// Features of 256 × 16384 bits = 524288 bytes each make a report over the length limit. The usage
// page case is a 4-byte value of 0x00010001, above 16 bits; the truncated 4-byte case gives size
// code 3 but only two data bytes.
TEST(ReportDescriptor, MalformedDescriptorsAreRefused) {
  Bytes deep;
  for (int i = 0; i <= kMaxCollectionDepth; ++i) deep = Concat({deep, test::Usage(1), test::Collection(1)});
  for (int i = 0; i <= kMaxCollectionDepth; ++i) deep = Concat({deep, test::EndCollection()});
  Bytes pushes;
  for (int i = 0; i <= kMaxGlobalStackDepth; ++i) pushes = Concat({pushes, test::Push()});
  const Bytes pad = test::PadDescriptor();
  const Bytes huge = Concat({test::UsagePage(0xFF00), test::Usage(1), test::Collection(1), test::ReportSize(256),
                             test::ReportCount(16384), test::Feature(), test::Feature(), test::EndCollection()});
  const struct {
    const char* name;
    Bytes bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "empty report descriptor"},
      {"oversized", Bytes(kMaxReportDescriptorSize + 1, 0), "too large"},
      {"truncated item", Bytes(pad.begin(), pad.begin() + 2), "truncated item"},
      {"truncated 4-byte item", {0x07, 0x00, 0xFF}, "truncated item"},
      {"truncated long item header", {0xFE, 0x05}, "truncated long item"},
      {"truncated long item data", {0xFE, 0x05, 0x00, 1, 2}, "truncated long item"},
      {"cut inside collection", Bytes(pad.begin(), pad.end() - 1), "not closed"},
      {"end without collection", {0xC0}, "end collection without collection"},
      {"nested too deep", deep, "nested deeper"},
      {"pop without push", Concat({test::Push(), test::Pop(), test::Pop()}), "pop without push"},
      {"push too deep", pushes, "push nested deeper"},
      {"report size", test::ReportSize(257), "report size 257"},
      {"report count", test::ReportCount(70000), "report count 70000"},
      {"report id 0", test::ReportId(0), "report id 0"},
      {"report id 256", test::ReportId(256), "report id 256"},
      {"report too long", huge, "longer than"},
      {"usage page", {0x07, 0x01, 0x00, 0x01, 0x00}, "usage page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportDescriptorError error;
    EXPECT_FALSE(ParseReportDescriptor(c.bytes, &error));
    EXPECT_NE(error.text.find(c.error), std::string::npos) << error.text;
  }
}

// One more than kMaxTopLevelCollections empty collections; only their count is over the limit.
TEST(ReportDescriptor, TooManyTopLevelCollections) {
  Bytes many;
  for (std::size_t i = 0; i <= kMaxTopLevelCollections; ++i) {
    many = Concat({many, test::Usage(1), test::Collection(1), test::EndCollection()});
  }
  ReportDescriptorError error;
  EXPECT_FALSE(ParseReportDescriptor(many, &error));
  EXPECT_NE(error.text.find("top-level"), std::string::npos);
}

}  // namespace
}  // namespace nimbrel
