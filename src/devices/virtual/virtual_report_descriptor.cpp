#include "devices/virtual/virtual_report_descriptor.h"

namespace nimbrel {
namespace {

// Short item with the smallest data size that holds the value (HID 1.11,
// 6.2.2.2): prefix bits 0..1 are the size code 1, 2 or 4 bytes.
void Item(std::vector<std::uint8_t>& out, std::uint8_t tag_and_type, std::uint32_t value) {
  if (value <= 0xFF) {
    out.insert(out.end(), {static_cast<std::uint8_t>(tag_and_type | 1), static_cast<std::uint8_t>(value)});
  } else if (value <= 0xFFFF) {
    out.insert(out.end(), {static_cast<std::uint8_t>(tag_and_type | 2), static_cast<std::uint8_t>(value),
                           static_cast<std::uint8_t>(value >> 8)});
  } else {
    out.insert(out.end(), {static_cast<std::uint8_t>(tag_and_type | 3), static_cast<std::uint8_t>(value),
                           static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
                           static_cast<std::uint8_t>(value >> 24)});
  }
}

constexpr std::uint8_t kUsagePage = 0x04, kLogicalMin = 0x14, kLogicalMax = 0x24, kReportSize = 0x74,
                       kReportId = 0x84, kReportCount = 0x94, kUsage = 0x08;
constexpr std::uint8_t kInput = 0x80, kOutput = 0x90, kFeature = 0xB0, kCollection = 0xA0;
constexpr std::uint8_t kEndCollection = 0xC0;
constexpr std::uint8_t kDataVariableAbsolute = 0x02;
constexpr std::uint8_t kApplication = 0x01;

// A report of `length` bytes, the id byte included (so length - 1 data bytes).
void ByteArray(std::vector<std::uint8_t>& out, bool with_id, std::uint8_t id, std::uint8_t main_item, int length) {
  if (length <= 1) return;
  if (with_id) Item(out, kReportId, id);
  Item(out, kUsage, 1);
  Item(out, kReportCount, static_cast<std::uint32_t>(length - 1));
  Item(out, main_item, kDataVariableAbsolute);
}

}  // namespace

std::vector<std::uint8_t> BuildReportDescriptor(const VirtualDevice& device) {
  const auto& infos = device.Collections();
  bool with_ids = false;
  for (std::size_t i = 0; i < infos.size(); ++i) with_ids = with_ids || device.Spec(static_cast<int>(i)).report_id != 0;

  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const VirtualCollectionSpec& spec = device.Spec(static_cast<int>(i));
    Item(out, kUsagePage, spec.usage_page);
    Item(out, kUsage, spec.usage);
    Item(out, kCollection, kApplication);
    // Globals are set again in every collection: bytes 0..255 under a
    // vendor page.
    Item(out, kUsagePage, 0xFF00);
    Item(out, kLogicalMin, 0);
    // 255 in two bytes: a one-byte 0xFF reads as -1 to parsers that take
    // the maximum as signed.
    out.insert(out.end(), {static_cast<std::uint8_t>(kLogicalMax | 2), 0xFF, 0x00});
    Item(out, kReportSize, 8);
    ByteArray(out, with_ids, spec.report_id, kInput, spec.input_length);
    ByteArray(out, with_ids, spec.report_id, kOutput, spec.output_length);
    ByteArray(out, with_ids, spec.report_id, kFeature, spec.feature_length);
    out.push_back(kEndCollection);
  }
  return out;
}

}  // namespace nimbrel
