/*
 * Checks the macro record codec: enciphering and deciphering single blocks, encoding a record to
 * its file form and decoding it back, the older byte-rotated and plain forms, and the checks that
 * turn bad or wrongly sized input into no record. DecodeOptions decide whether plain records are
 * taken and whether the input must be exactly one record long; by default, input longer than a
 * record is read from its first kMacroRecordSize bytes. The last test reads seed files kept in the
 * fuzz corpus folder, so the on-disk form stays pinned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/file_io.h"
#include "model/macro_codec.h"
#include "model/macro_test_util.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::SampleMacro;

// Copies the encoded record into a vector so tests can cut, pad or extend it.
std::vector<std::uint8_t> Bytes(const MacroFileBytes& b) { return {b.begin(), b.end()}; }

// Enciphers one block and checks it against fixed expected words, then deciphers it back to the
// starting words, so both directions are pinned.
TEST(MacroCodec, TeaMatchesTheReferenceVector) {
  const std::uint32_t key[4] = {0, 0, 0, 0};
  std::uint32_t v[2] = {0, 0};
  TeaEncryptBlock(v, key);
  EXPECT_EQ(v[0], 0x41EA3A0Au);
  EXPECT_EQ(v[1], 0x94BAA940u);
  TeaDecryptBlock(v, key);
  EXPECT_EQ(v[0], 0u);
  EXPECT_EQ(v[1], 0u);
}

TEST(MacroCodec, RoundTripClearsOnlyTheChangeBits) {
  StMacro m = SampleMacro(0x123456, "Combo", 10);
  // Sets the two top bits (0xC0000000) alongside low bits 5; the comparison below sets flags to 5
  // because decoding must clear only those top bits.
  m.flags = 0xC0000005u;
  const MacroFileBytes file = EncodeMacro(m);
  // The file form must differ from the raw record bytes, so encoding is more than a copy.
  EXPECT_NE(std::memcmp(file.data(), m.bytes(), kMacroRecordSize), 0);
  const auto back = DecodeMacro(file);
  ASSERT_TRUE(back);
  m.flags = 5u;
  EXPECT_EQ(std::memcmp(back->bytes(), m.bytes(), kMacroRecordSize), 0);
  // Without the second argument the record comes back unprotected; passing true makes it come back
  // as kMacroProtected.
  EXPECT_EQ(back->protection, 0);
  EXPECT_EQ(DecodeMacro(EncodeMacro(m, true))->protection, kMacroProtected);
}

TEST(MacroCodec, AFullRecordWithLongestDelaysRoundTrips) {
  // Largest id, a 39-character name and every event field at its highest value, so no field may be
  // clipped by the file form; all 171 event slots count as events.
  StMacro m = SampleMacro(0xFFFFFF, std::string(39, 'z'), 0);
  for (auto& e : m.events) {
    e.code = 0xEF;
    e.amount = 0x7F;
    e.state = 0xFFFF;
    e.delay = 0xFFFFFFFFu;
  }
  const auto back = DecodeMacro(EncodeMacro(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back->bytes(), m.bytes(), kMacroRecordSize), 0);
  EXPECT_EQ(CountEvents(*back, MacroKind::kMacro), 171);
}

TEST(MacroCodec, OlderRotatedFormLoads) {
  const StMacro m = SampleMacro(0x0A0B0C, "Old");
  std::vector<std::uint8_t> file(m.bytes(), m.bytes() + kMacroRecordSize);
  // Rotates each byte right by two, giving the older file form; for example 0x01 becomes 0x40.
  for (auto& b : file) b = static_cast<std::uint8_t>((b >> 2) | (b << 6));
  // Pins the first four rotated bytes, read little-endian.
  EXPECT_EQ(GetLe32(file.data()), 0xBEFE2228u);
  const auto back = DecodeMacro(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back->bytes(), m.bytes(), kMacroRecordSize), 0);

  // The same with id 0 is no record.
  StMacro zero_id = m;
  zero_id.MacroID = 0;
  std::vector<std::uint8_t> bad(zero_id.bytes(), zero_id.bytes() + kMacroRecordSize);
  for (auto& b : bad) b = static_cast<std::uint8_t>((b >> 2) | (b << 6));
  // Unlike the enciphered form, which keeps id 0, a rotated record with id 0 is refused.
  EXPECT_FALSE(DecodeMacro(bad));
}

TEST(MacroCodec, PlainRecordsOnlyWhereAccepted) {
  const StMacro m = SampleMacro(7, "Plain");
  const std::span<const std::uint8_t> plain(m.bytes(), kMacroRecordSize);
  // Raw record bytes are refused unless the caller opts in with accept_plain.
  EXPECT_FALSE(DecodeMacro(plain));
  const auto taken = DecodeMacro(plain, DecodeOptions{.accept_plain = true});
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Name(), "Plain");
}

TEST(MacroCodec, BadInputGivesNoRecord) {
  const StMacro good = SampleMacro(9, "Good");
  const auto valid = Bytes(EncodeMacro(good));

  // A record of zeros is refused in either mode.
  std::vector<std::uint8_t> zeros(kMacroRecordSize, 0);
  EXPECT_FALSE(DecodeMacro(zeros));
  EXPECT_FALSE(DecodeMacro(zeros, {.accept_plain = true}));

  // A fixed seed makes the fifty random records the same on every run; none may pass, even with
  // plain records taken.
  std::mt19937 rng(42);
  for (int i = 0; i < 50; ++i) {
    std::vector<std::uint8_t> r(kMacroRecordSize);
    for (auto& b : r) b = static_cast<std::uint8_t>(rng());
    EXPECT_FALSE(DecodeMacro(r, {.accept_plain = true}));
  }

  StMacro wrong_magic = good;
  // A magic value the codec does not accept makes an otherwise valid enciphered record fail.
  wrong_magic.magic = 0xFAFB88A1u;
  EXPECT_FALSE(DecodeMacro(EncodeMacro(wrong_magic)));

  // Id 0 is a record still (a time-based id can come out so); the readers
  // that fill a list give it an id of its own.
  StMacro zero_id = good;
  zero_id.MacroID = 0;
  ASSERT_TRUE(DecodeMacro(EncodeMacro(zero_id)));
  EXPECT_EQ(DecodeMacro(EncodeMacro(zero_id))->MacroID.get(), 0u);

  StMacro open_name = good;
  // Every name unit is set non-zero, so the name has no end; this is refused in both the
  // enciphered and the plain form.
  for (auto& u : open_name.name) u = 0x41;
  EXPECT_FALSE(DecodeMacro(EncodeMacro(open_name)));
  EXPECT_FALSE(DecodeMacro({open_name.bytes(), kMacroRecordSize}, {.accept_plain = true}));
}

TEST(MacroCodec, EveryWrongLength) {
  const auto valid = Bytes(EncodeMacro(SampleMacro(9, "Good")));
  // Each buffer is filled from the valid file up to its length, and the rest stays zero. With
  // require_exact all of them fail; by default only 1481 and 2960 pass, because they are longer
  // than a record and are read from its first bytes.
  for (std::size_t len : {0u, 1u, 4u, 7u, 8u, 100u, 104u, 1472u, 1479u, 1481u, 2960u}) {
    std::vector<std::uint8_t> b(len);
    std::memcpy(b.data(), valid.data(), std::min(len, valid.size()));
    EXPECT_FALSE(DecodeMacro(b, {.require_exact = true})) << len;
    // A shorter enciphered record cannot be deciphered.
    EXPECT_EQ(DecodeMacro(b).has_value(), len > kMacroRecordSize) << len;
  }
  // A shorter plain record is read as if the rest were zero, where plain
  // records are taken at all; never where the read must be whole.
  const StMacro plain = SampleMacro(9, "Plain", 2);
  // The header takes 106 bytes and each event 8, so lengths 8 and 106 keep no event, while 122 and
  // 1479 keep both events of the sample.
  for (std::size_t len : {8u, 106u, 122u, 1479u}) {
    const std::span<const std::uint8_t> part(plain.bytes(), len);
    const auto taken = DecodeMacro(part, {.accept_plain = true});
    ASSERT_TRUE(taken) << len;
    EXPECT_EQ(taken->MacroID.get(), 9u);
    EXPECT_EQ(CountEvents(*taken, MacroKind::kMacro), len >= 122u ? 2 : 0) << len;
    EXPECT_FALSE(DecodeMacro(part, {.accept_plain = true, .require_exact = true})) << len;
  }
  // Only the first 1480 bytes count.
  std::vector<std::uint8_t> longer = valid;
  // Bytes past the record are filled with 0xAB, and decoding still succeeds.
  longer.resize(3000, 0xAB);
  EXPECT_TRUE(DecodeMacro(longer));
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

// The fuzz seeds were made by a separate implementation of the file form:
// they pin the key and the block layout, so files stay readable.
TEST(MacroCodec, StoredSeedsDecode) {
  const auto dir = test::SourceDir() / "fuzz/corpus/macro_decode";
  // A missing seed file reads as an empty vector, which decodes to no record, so the ASSERTs below
  // catch it.
  const auto read = [&](const char* name) { return ReadWholeFile(dir / name).value_or(std::vector<std::uint8_t>{}); };
  // tea_keys holds an enciphered record with five events, the third being a scroll up by 3.
  const auto keys = DecodeMacro(read("tea_keys"));
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->MacroID.get(), 0x123456u);
  EXPECT_EQ(keys->Name(), "Combo");
  EXPECT_EQ(CountEvents(*keys, MacroKind::kMacro), 5);
  EXPECT_EQ(keys->events[2].code, macro_code::kScrollUp);
  EXPECT_EQ(keys->events[2].amount, 3);
  const auto full = DecodeMacro(read("tea_full_171"));
  ASSERT_TRUE(full);
  EXPECT_EQ(CountEvents(*full, MacroKind::kMacro), 171);
  EXPECT_EQ(DecodeMacro(read("rotated"))->Name(), "Old");
  // The plain seed needs accept_plain; its Mid is 3.
  EXPECT_FALSE(DecodeMacro(read("plain")));
  EXPECT_EQ(DecodeMacro(read("plain"), {.accept_plain = true})->Mid, 3);
}

}  // namespace
}  // namespace nimbrel
