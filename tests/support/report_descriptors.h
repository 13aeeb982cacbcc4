// Report descriptors of the collections our devices expose, written item
// by item, for the parser tests, the fake sysfs trees and the fuzz corpus.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace nimbrel::test {

using Bytes = std::vector<std::uint8_t>;

// Short items with the smallest data size that holds the value.
Bytes Item(std::uint8_t prefix_without_size, std::uint32_t value);
inline Bytes UsagePage(std::uint32_t page) { return Item(0x04, page); }
inline Bytes Usage(std::uint32_t usage) { return Item(0x08, usage); }
inline Bytes ReportId(std::uint32_t id) { return Item(0x84, id); }
inline Bytes ReportSize(std::uint32_t bits) { return Item(0x74, bits); }
inline Bytes ReportCount(std::uint32_t count) { return Item(0x94, count); }
inline Bytes LogicalRange(std::uint32_t lo, std::uint32_t hi) {
  Bytes b = Item(0x14, lo);
  const Bytes m = Item(0x24, hi);
  b.insert(b.end(), m.begin(), m.end());
  return b;
}
inline Bytes Collection(std::uint8_t kind) { return {0xA1, kind}; }
inline Bytes EndCollection() { return {0xC0}; }
inline Bytes Input() { return {0x81, 0x02}; }
inline Bytes Output() { return {0x91, 0x02}; }
inline Bytes Feature() { return {0xB1, 0x02}; }
inline Bytes Push() { return {0xA4}; }
inline Bytes Pop() { return {0xB4}; }

Bytes Concat(std::initializer_list<Bytes> parts);

// One vendor collection (page 0xFF00, usage 1) with a single byte-array
// report of `length` bytes including the id byte.
enum class Kind { kInput, kOutput, kFeature };
Bytes VendorCollection(std::uint8_t report_id, Kind kind, int length);

// The devices' nodes.
Bytes MouseDescriptor();          // command 6, data 520, notify 8, plus a pointer collection
Bytes TarnKeyboardDescriptor();   // command 6, data 1032
Bytes OlmKeyboardDescriptor();    // matrix 505
Bytes PadDescriptor();            // general 27
Bytes SwitchKeyboardDescriptor(); // consumer control, input 3
Bytes BootKeyboardDescriptor();   // no report ids: input 9, output 2

}  // namespace nimbrel::test
