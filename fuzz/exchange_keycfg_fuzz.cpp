// Key-configuration files (.kyg, keycfg.kyg): only a whole image with the
// magic is taken, and the records taken from its slots are valid macros or
// bullets with their kind byte and change bits cleared.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/exchange_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  const KeyCfgCheck direct = CheckKeyCfgFile({data, size});
  if (size != sizeof(KeyCfgImage) && direct.image) __builtin_trap();
  if (!direct.image && direct.message.empty()) __builtin_trap();
  // Short inputs are spread over a whole image behind a valid magic, so that
  // the slots and tables are reached too.
  std::vector<std::uint8_t> bytes(sizeof(KeyCfgImage), 0);
  bytes[0] = 0x01, bytes[1] = 0xEE, bytes[2] = 0x3C, bytes[3] = 0x7A;  // the magic, little-endian
  for (std::size_t i = 4; size > 0 && i < bytes.size(); ++i) bytes[i] = data[(i - 4) % size];
  const KeyCfgCheck check = CheckKeyCfgFile(bytes);
  if (!check.image) __builtin_trap();
  for (const KindedMacro& km : KeyCfgMacros(*check.image)) {
    if (km.kind != 5 && km.kind != 12) __builtin_trap();
    // Magic and a terminated name; the id may be 0 (the import gives it one).
    if (km.record.magic.get() != kMacroMagic || !km.record.NameTerminated() || km.record.Buffer_ID != 0) {
      __builtin_trap();
    }
    if ((km.record.flags.get() & kMacroChangeBits) != 0) __builtin_trap();
  }
  const MouseKeyTables tables = KeyCfgTables(*check.image);
  if (std::memcmp(tables[2].data(), check.image->tables[2].data(), sizeof tables[2]) != 0) __builtin_trap();
  return 0;
}
