#include "model/macro_codec.h"

#include <algorithm>
#include <cstring>

namespace nimbrel {

namespace {

// The program's own 128-bit key for macro files, used for reading and
// writing alike. Files made under another key do not decode.
constexpr std::uint32_t kMacroFileKey[4] = {0x6B3E91D4, 0x20C5A77F, 0xD90F3C58, 0x4A71E2B6};

constexpr std::uint32_t kTeaDelta = 0x9E3779B9;
constexpr std::uint32_t kRotatedMagicWord = 0xBEFE2228;

// Blocks are encrypted one by one, so an all-zero block (most of the event
// area) always becomes the same 8 bytes. Recognising it saves decrypting and
// encrypting the unused part of every record, which is most of the cost of a
// folder scan.
struct ZeroBlock {
  std::uint32_t cipher[2] = {0, 0};
  ZeroBlock() { TeaEncryptBlock(cipher, kMacroFileKey); }
};
const ZeroBlock& EncryptedZero() {
  static const ZeroBlock z;
  return z;
}

void EncryptRecord(std::uint8_t* bytes) {
  const ZeroBlock& zero = EncryptedZero();
  for (std::size_t off = 0; off < kMacroRecordSize; off += 8) {
    std::uint32_t v[2] = {GetLe32(bytes + off), GetLe32(bytes + off + 4)};
    if (v[0] == 0 && v[1] == 0) {
      v[0] = zero.cipher[0];
      v[1] = zero.cipher[1];
    } else {
      TeaEncryptBlock(v, kMacroFileKey);
    }
    PutLe32(bytes + off, v[0]);
    PutLe32(bytes + off + 4, v[1]);
  }
}

void DecryptRecord(std::uint8_t* bytes) {
  const ZeroBlock& zero = EncryptedZero();
  for (std::size_t off = 0; off < kMacroRecordSize; off += 8) {
    std::uint32_t v[2] = {GetLe32(bytes + off), GetLe32(bytes + off + 4)};
    if (v[0] == zero.cipher[0] && v[1] == zero.cipher[1]) {
      v[0] = 0;
      v[1] = 0;
    } else {
      TeaDecryptBlock(v, kMacroFileKey);
    }
    PutLe32(bytes + off, v[0]);
    PutLe32(bytes + off + 4, v[1]);
  }
}

// A record read from a file: its magic and a terminated name. Its id may
// be 0 (a time-based id can come out so); the readers that put records in
// a list give such a record an id of its own.
std::optional<StMacro> Valid(StMacro m, const DecodeOptions& options) {
  if (m.magic.get() != kMacroMagic) return std::nullopt;
  if (!m.NameTerminated()) {
    if (!options.clear_unterminated_name) return std::nullopt;
    std::fill(std::begin(m.name), std::end(m.name), le16{});
  }
  return m;
}

}  // namespace

void TeaEncryptBlock(std::uint32_t v[2], const std::uint32_t k[4]) {
  std::uint32_t v0 = v[0], v1 = v[1], sum = 0;
  for (int i = 0; i < 32; ++i) {
    sum += kTeaDelta;
    v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
    v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
  }
  v[0] = v0;
  v[1] = v1;
}

void TeaDecryptBlock(std::uint32_t v[2], const std::uint32_t k[4]) {
  std::uint32_t v0 = v[0], v1 = v[1], sum = kTeaDelta * 32u;
  for (int i = 0; i < 32; ++i) {
    v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
    sum -= kTeaDelta;
  }
  v[0] = v0;
  v[1] = v1;
}

MacroFileBytes EncodeMacro(const StMacro& record, bool protect) {
  StMacro copy = record;
  copy.flags = copy.flags.get() & ~kMacroChangeBits;
  if (protect) copy.protection = kMacroProtected;
  MacroFileBytes out;
  std::memcpy(out.data(), copy.bytes(), kMacroRecordSize);
  EncryptRecord(out.data());
  return out;
}

std::optional<StMacro> DecodeMacro(std::span<const std::uint8_t> bytes, DecodeOptions options) {
  if (options.require_exact && bytes.size() != kMacroRecordSize) return std::nullopt;
  // The bytes a shorter file lacks are zero: for a plain record and the
  // rotated form that is exact (zero events end the list); an enciphered
  // record cannot be read without its missing blocks.
  const bool short_read = bytes.size() < kMacroRecordSize;
  StMacro m = ZeroMacro();
  std::memcpy(m.bytes(), bytes.data(), std::min(bytes.size(), kMacroRecordSize));

  if (options.accept_plain && m.magic.get() == kMacroMagic) return Valid(m, options);

  if (m.magic.get() == kRotatedMagicWord) {
    StMacro r = m;
    for (std::size_t i = 0; i < kMacroRecordSize; ++i) {
      const std::uint8_t b = r.bytes()[i];
      r.bytes()[i] = static_cast<std::uint8_t>((b << 2) | (b >> 6));
    }
    if (r.magic.get() == kMacroMagic && r.MacroID.get() != 0) return Valid(r, options);
  }

  if (short_read) return std::nullopt;
  // The magic sits in the first block: anything else is refused before the
  // rest is decrypted.
  std::uint32_t first[2] = {GetLe32(m.bytes()), GetLe32(m.bytes() + 4)};
  TeaDecryptBlock(first, kMacroFileKey);
  if (first[0] != kMacroMagic) return std::nullopt;
  DecryptRecord(m.bytes());
  return Valid(m, options);
}

}  // namespace nimbrel
