/*
 * Builds USB HID report descriptors as byte vectors for the tests. Item encodes one short item
 * with the smallest data size, the header's inline helpers wrap it for each item kind, and Concat
 * joins the pieces in order. VendorCollection puts those pieces together into one vendor
 * collection. Each device function concatenates such collections, plus hand-written pointer,
 * consumer and boot-keyboard collections, into that device's full descriptor.
 */
#include "support/report_descriptors.h"

namespace nimbrel::test {

// The low two bits of the prefix carry the data size (1 for one byte, 2 for two, 3 for four), and
// the value follows least significant byte first. Item(0x04, 0xFF00) gives {0x06, 0x00, 0xFF}. A
// value of zero still takes one data byte, and any value above 0xFFFF takes four.
Bytes Item(std::uint8_t prefix_without_size, std::uint32_t value) {
  if (value <= 0xFF) return {static_cast<std::uint8_t>(prefix_without_size | 1), static_cast<std::uint8_t>(value)};
  if (value <= 0xFFFF) {
    return {static_cast<std::uint8_t>(prefix_without_size | 2), static_cast<std::uint8_t>(value),
            static_cast<std::uint8_t>(value >> 8)};
  }
  return {static_cast<std::uint8_t>(prefix_without_size | 3), static_cast<std::uint8_t>(value),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 24)};
}

// Parts are appended in the order given, and an empty part adds nothing.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes VendorCollection(std::uint8_t report_id, Kind kind, int length) {
  // Any kind other than input or output becomes a feature item.
  const Bytes main = kind == Kind::kInput ? Input() : kind == Kind::kOutput ? Output() : Feature();
  // The report count is length - 1 because length includes the report id byte. A length of 520
  // gives a count of 519, which is above 0xFF and so is written as a two-byte item.
  return Concat({UsagePage(0xFF00), Usage(1), Collection(1), ReportId(report_id), LogicalRange(0, 0xFF),
                 ReportSize(8), ReportCount(static_cast<std::uint32_t>(length - 1)), Usage(1), main,
                 EndCollection()});
}

Bytes MouseDescriptor() {
  // A pointer collection first, as on the real interface, then the three
  // vendor collections.
  const Bytes pointer = Concat({UsagePage(0x01), Usage(0x02), Collection(1), ReportId(1), Usage(0x01),
                                Collection(0), UsagePage(0x09), Item(0x18, 1), Item(0x28, 5), LogicalRange(0, 1),
                                ReportSize(1), ReportCount(5), Input(), ReportCount(3), Input(),
                                UsagePage(0x01), Usage(0x30), Usage(0x31), LogicalRange(0x8001, 0x7FFF),
                                ReportSize(16), ReportCount(2), Input(), EndCollection(), EndCollection()});
  // The vendor collections follow the pointer collection in this order, with ids 5, 4 and 7.
  return Concat({pointer, VendorCollection(5, Kind::kFeature, 6), VendorCollection(4, Kind::kFeature, 520),
                 VendorCollection(7, Kind::kInput, 8)});
}

Bytes TarnKeyboardDescriptor() {
  return Concat({VendorCollection(5, Kind::kFeature, 6), VendorCollection(6, Kind::kFeature, 1032)});
}

Bytes OlmKeyboardDescriptor() { return VendorCollection(8, Kind::kFeature, 505); }

Bytes PadDescriptor() { return VendorCollection(6, Kind::kFeature, 27); }

Bytes SwitchKeyboardDescriptor() {
  // The main item here is written as raw bytes with data 0x00, not the 0x02 that Input() uses.
  return Concat({UsagePage(0x0C), Usage(0x01), Collection(1), ReportId(3), LogicalRange(0, 0x2FF),
                 Item(0x18, 0), Item(0x28, 0x2FF), ReportSize(16), ReportCount(1), {0x81, 0x00}, EndCollection()});
}

Bytes BootKeyboardDescriptor() {
  // There is no ReportId item, so reports carry no id byte. The input fields add up to 8×1 + 1×8 +
  // 6×8 = 72 bits, which is nine bytes.
  return Concat({UsagePage(0x01), Usage(0x06), Collection(1), UsagePage(0x07), Item(0x18, 0xE0), Item(0x28, 0xE7),
                 LogicalRange(0, 1), ReportSize(1), ReportCount(8), Input(), ReportCount(1), ReportSize(8),
                 {0x81, 0x01}, ReportCount(5), ReportSize(1), UsagePage(0x08), Item(0x18, 1), Item(0x28, 5),
                 Output(), ReportCount(1), ReportSize(3), {0x91, 0x01}, ReportCount(6), ReportSize(8),
                 LogicalRange(0, 0x65), UsagePage(0x07), Item(0x18, 0), Item(0x28, 0x65), {0x81, 0x00},
                 EndCollection()});
}

}  // namespace nimbrel::test
