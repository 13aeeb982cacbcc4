// HID report descriptors: the byte program a device hands over to say which
// reports it sends and takes. We read just enough of it to know the
// top-level collections (usage page, usage) and how long each of their
// reports is, in the way the Windows HID stack counts lengths, because the
// drivers pick collections by those lengths.
//
// The parser is pure: no I/O, no log. Descriptors come from devices and are
// never trusted: truncated items, absurd sizes or counts, runaway nesting and
// unbalanced push/pop are refused with an error text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nimbrel {

// Bits that one report id of a collection carries per report kind, and
// whether a main item of that kind named the id at all.
struct HidReportBits {
  std::uint8_t report_id = 0;  // 0: the descriptor declares no report ids
  std::uint32_t input_bits = 0;
  std::uint32_t output_bits = 0;
  std::uint32_t feature_bits = 0;
  bool has_input = false;
  bool has_output = false;
  bool has_feature = false;
};

struct HidTopLevelCollection {
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
  std::vector<HidReportBits> reports;  // ordered by report id
  bool uses_report_ids = false;        // the whole descriptor declares report ids

  // Bytes of the longest report of that kind plus the report id byte (which
  // counts even as 0 when the descriptor has no ids); 0 when the collection
  // has no report of that kind.
  int InputLength() const;
  int OutputLength() const;
  int FeatureLength() const;
  // The ids of the collection's input reports (empty without report ids).
  std::vector<std::uint8_t> InputReportIds() const;
};

// Limits beyond which a descriptor is refused. The kernel caps descriptors
// at 4096 bytes, a field at 256 bits and a report at 16 KiB; real devices
// stay far below all of them.
inline constexpr std::size_t kMaxReportDescriptorSize = 4096;
inline constexpr std::uint32_t kMaxReportSizeBits = 256;
inline constexpr std::uint32_t kMaxReportCount = 16384;
inline constexpr std::uint32_t kMaxReportBits = 16384u * 8u;
inline constexpr int kMaxCollectionDepth = 32;
inline constexpr int kMaxGlobalStackDepth = 32;
inline constexpr std::size_t kMaxTopLevelCollections = 64;

struct ReportDescriptorError {
  std::size_t offset = 0;  // of the item that was refused
  std::string text;
};

// The top-level collections in descriptor order, or nothing with the reason
// in *error (when given).
std::optional<std::vector<HidTopLevelCollection>> ParseReportDescriptor(
    std::span<const std::uint8_t> descriptor, ReportDescriptorError* error = nullptr);

}  // namespace nimbrel
