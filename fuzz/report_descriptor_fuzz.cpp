// Report descriptors come from devices: whatever the bytes, the parser must
// answer without reading outside them, and what it accepts must stay within
// its own limits.
#include <cstddef>
#include <cstdint>

#include "devices/hid/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto collections = nimbrel::ParseReportDescriptor({data, size});
  if (!collections) return 0;
  if (collections->size() > nimbrel::kMaxTopLevelCollections) __builtin_trap();
  constexpr int kLongest = static_cast<int>(nimbrel::kMaxReportBits / 8) + 1;
  for (const auto& c : *collections) {
    if (c.InputLength() > kLongest || c.OutputLength() > kLongest || c.FeatureLength() > kLongest) __builtin_trap();
    if (c.InputReportIds().size() > c.reports.size()) __builtin_trap();
  }
  return 0;
}
