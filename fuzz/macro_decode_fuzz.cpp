// Macro files come from disk and from exchange files: whatever the bytes,
// decoding must stay inside them, and a record it accepts must be safe to
// walk, name and write back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "descriptions/global_settings.h"
#include "model/macro_codec.h"
#include "model/macro_limits.h"
#include "model/macro_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  if (size != kMacroRecordSize && DecodeMacro({data, size}, DecodeOptions{true, true})) __builtin_trap();
  for (const bool plain : {false, true}) {
    const auto record = DecodeMacro({data, size}, DecodeOptions{plain, false});
    if (!record) continue;
    // A record has its magic and a terminated name; its id may be 0 (the
    // readers that fill a list give it one of its own).
    if (record->magic.get() != kMacroMagic || !record->NameTerminated()) __builtin_trap();
    if (CountEvents(*record, MacroKind::kMacro) > kMacroMaxEventsWalked) __builtin_trap();
    if (CountEvents(*record, MacroKind::kBullet) > kBulletMaxEventsWalked) __builtin_trap();
    HoldsOnlyAllowedMouseEvents(*record, 0x07);
    BulletSizeEstimate(*record);
    GlobalSettings mouse, keyboard;
    mouse.nMsFw = 1;
    keyboard.nKbFw = 20;
    is_macro_too_large(*record, mouse);
    is_macro_too_large(*record, keyboard);
    if (const auto name = SafeFileName(record->Name())) {
      if (name->find('/') != std::string::npos || *name == "." || *name == "..") __builtin_trap();
    }
    // The file form reads back as the same record, change bits cleared.
    const auto again = DecodeMacro(EncodeMacro(*record));
    if (!again) __builtin_trap();
    StMacro expected = *record;
    expected.flags = expected.flags.get() & ~kMacroChangeBits;
    if (std::memcmp(again->bytes(), expected.bytes(), kMacroRecordSize) != 0) __builtin_trap();
  }
  return 0;
}
