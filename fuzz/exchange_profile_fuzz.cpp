// Profile files (.bkm) come from other computers: whatever the bytes, the
// check stays inside them, refuses with one of its messages or gives a
// record whose texts end inside their fields and slots that are either
// empty or valid plain records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/exchange_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nimbrel;
  // Short inputs are spread over a whole file, so that the checks behind
  // the length are reached too.
  std::vector<std::uint8_t> bytes(data, data + size);
  if (size > 0 && size < sizeof(ProfileFileImage)) {
    bytes.resize(sizeof(ProfileFileImage));
    for (std::size_t i = size; i < bytes.size(); ++i) bytes[i] = data[i % size];
  }
  {
    for (const int mid : {0, 3}) {
      const ProfileFileCheck check = CheckProfileFile({data, size}, mid);
      if (size != sizeof(ProfileFileImage) && check.image) __builtin_trap();
      const ProfileFileCheck whole = CheckProfileFile(bytes, mid);
      if (!whole.image) {
        if (whole.message.empty()) __builtin_trap();
        continue;
      }
      const ProfileRecord& r = whole.image->record;
      if (!r.IsValid() || !r.TextsTerminated()) __builtin_trap();
      (void)r.Name();
      (void)r.SoundPath();
      for (const MacroSlot& slot : whole.image->slots) {
        if (std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; })) continue;
        StMacro m;
        std::copy(slot.begin(), slot.end(), m.bytes());
        // Magic and a terminated name; the id may be 0 (the import gives
        // every slot a new one).
        if (m.magic.get() != kMacroMagic || !m.NameTerminated()) __builtin_trap();
        if (m.Mid != 0 && m.Mid != mid) __builtin_trap();
        if (const auto name = SafeFileName(m.Name())) {
          if (name->find('/') != std::string::npos || *name == "." || *name == "..") __builtin_trap();
        }
      }
    }
  }
  return 0;
}
