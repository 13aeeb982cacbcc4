// Language files are data beside the program: whatever the bytes, loading
// them ends without a fault and leaves a table of every id.
#include <cstddef>
#include <cstdint>
#include <span>

#include "descriptions/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrel::TextTable table;
  table.LoadTextsFromBuffer(std::span<const std::uint8_t>(data, size));
  if (table.Text("tc_title").size() > size * 4 + 4) __builtin_trap();
  (void)table.Text("tc_ms_led", 3);
  return 0;
}
