// The file form of StMacro records (.mcf and .mcb files, and the macro slots
// of the exchange files): the record with its change bits cleared, encrypted
// with TEA under the program's fixed key, 185 blocks of 8 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "model/macro_record.h"

namespace nimbrel {

using MacroFileBytes = std::array<std::uint8_t, kMacroRecordSize>;

// The file form; with protect the copy is marked protected (199).
MacroFileBytes EncodeMacro(const StMacro& record, bool protect = false);

struct DecodeOptions {
  // The scans that fill the macro list or the editor's tree take a plain
  // record (magic already at the start) unchanged; every other reader
  // always decodes.
  bool accept_plain = false;
  // The picker and the single-file imports take only a read of exactly 1480
  // bytes. The other readers look at the first 1480 bytes of a longer file
  // and read a shorter plain or rotated record as if the missing bytes were
  // zero (zero events end the list); a shorter enciphered one is no record
  // (its missing blocks would decipher into random events).
  bool require_exact = false;
  // The slots of the exchange files: a record whose name runs to the end of
  // its field is taken with the name cleared (the import names it), so that
  // the keys that use it keep working. Elsewhere such a record is refused.
  bool clear_unterminated_name = false;
};

// The record the bytes hold, when it has the magic and a terminated name:
// plain (when accepted), the older form whose bytes were each rotated right
// by two bits (first word 0xBEFE2228; its id must not be 0), or TEA. A plain
// or enciphered record may carry id 0; the readers that fill a list give it
// an id of its own.
std::optional<StMacro> DecodeMacro(std::span<const std::uint8_t> bytes, DecodeOptions options = {});

// TEA, 32 rounds, on one block of two words (exposed for tests).
void TeaEncryptBlock(std::uint32_t v[2], const std::uint32_t key[4]);
void TeaDecryptBlock(std::uint32_t v[2], const std::uint32_t key[4]);

}  // namespace nimbrel
