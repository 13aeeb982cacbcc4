/*
 * Walks a HID report descriptor item by item, tracking global state with a push/pop stack, the
 * first usage among pending local items, and collection depth. Each outermost Collection opens a
 * HidTopLevelCollection named by that usage; each Input, Output or Feature item inside one adds
 * report size times count bits to the entry for the current report id. The first failed check ends
 * the walk with the item's offset and a text. Afterwards every collection learns whether ids were
 * used and has its reports sorted, and the length functions turn bit totals into byte lengths.
 */
#include "devices/hid/report_descriptor.h"

#include <algorithm>
#include <cstdio>

namespace nimbrel {
namespace {

// Item types and tags of the short item prefix byte: bits 0..1 data size
// (0, 1, 2 or 4 bytes), bits 2..3 type, bits 4..7 tag.
enum ItemType : std::uint8_t { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

enum MainTag : std::uint8_t { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };

enum GlobalTag : std::uint8_t {
  kUsagePage = 0x0,
  kLogicalMinimum = 0x1,
  kLogicalMaximum = 0x2,
  kPhysicalMinimum = 0x3,
  kPhysicalMaximum = 0x4,
  kUnitExponent = 0x5,
  kUnit = 0x6,
  kReportSize = 0x7,
  kReportId = 0x8,
  kReportCount = 0x9,
  kPush = 0xA,
  kPop = 0xB,
};

enum LocalTag : std::uint8_t { kUsage = 0x0, kUsageMinimum = 0x1 };

// Tag 15, reserved type, size code 2: the only prefix handled as a long item.
constexpr std::uint8_t kLongItemPrefix = 0xFE;

// The global state that Push and Pop save and restore. Logical and physical
// ranges, unit and exponent play no part in report lengths; they are read
// (so that their size is checked) and otherwise ignored.
struct Globals {
  std::uint16_t usage_page = 0;
  // Size and count start at zero, so data items seen before them add no bits.
  std::uint32_t report_size = 0;
  std::uint32_t report_count = 0;
  // Stays 0 until a Report ID item; 0 then keys the single unnamed report.
  std::uint8_t report_id = 0;
};

// Only the collection's own usage matters here: the first Usage, else the
// first Usage Minimum. A 4-byte usage carries its page in the high half.
struct Locals {
  bool has_usage = false;
  bool extended = false;
  std::uint32_t usage = 0;
  bool has_minimum = false;
  bool minimum_extended = false;
  std::uint32_t minimum = 0;
};

// Output longer than 127 characters is cut by snprintf; formats with one placeholder ignore the
// second argument.
std::string Format(const char* format, unsigned a, unsigned b = 0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::vector<HidTopLevelCollection>> Run(ReportDescriptorError* error) {
    if (bytes_.empty()) return Fail(error, 0, "empty report descriptor");
    if (bytes_.size() > kMaxReportDescriptorSize) {
      return Fail(error, 0, Format("report descriptor of %u bytes is too large", unsigned(bytes_.size())));
    }
    std::size_t pos = 0;
    while (pos < bytes_.size()) {
      // Errors name the item's first byte, not the byte where the check failed.
      const std::size_t item_offset = pos;
      const std::uint8_t prefix = bytes_[pos++];
      if (prefix == kLongItemPrefix) {
        // Long items: size byte, tag byte, data. No long item tags are
        // defined, so they are skipped once their bounds are checked.
        if (bytes_.size() - pos < 2) return Fail(error, item_offset, "truncated long item");
        // The tag byte after the size byte is skipped unread.
        const std::size_t size = bytes_[pos];
        pos += 2;
        if (bytes_.size() - pos < size) return Fail(error, item_offset, "truncated long item");
        pos += size;
        continue;
      }
      static constexpr std::size_t kDataSize[4] = {0, 1, 2, 4};
      const std::size_t size = kDataSize[prefix & 0x3];
      if (bytes_.size() - pos < size) return Fail(error, item_offset, "truncated item");
      std::uint32_t value = 0;
      // Little-endian: data bytes 0x01 0x20 give 0x2001.
      for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes_[pos + i]) << (8 * i);
      pos += size;
      const auto type = static_cast<std::uint8_t>((prefix >> 2) & 0x3);
      // Prefix 0x85: size code 1, type 1 (global), tag 8 (Report ID) with one data byte.
      const auto tag = static_cast<std::uint8_t>(prefix >> 4);
      std::string failure;
      switch (type) {
        case kMain: failure = Main(tag); break;
        case kGlobal: failure = Global(tag, value, size); break;
        // Local items are never refused, so they leave no failure text.
        case kLocal: Local(tag, value, size); break;
        default: break;  // reserved items carry nothing we need
      }
      if (!failure.empty()) return Fail(error, item_offset, failure);
    }
    // The offset is the descriptor length, since no single item is at fault.
    if (depth_ != 0) return Fail(error, bytes_.size(), "collection not closed at the end of the descriptor");
    for (auto& collection : collections_) {
      // Set on every collection, including those closed before the first Report ID item.
      collection.uses_report_ids = uses_report_ids_;
      // Ids are unique within a collection because Data reuses an existing entry, so an unstable
      // sort is enough.
      std::sort(collection.reports.begin(), collection.reports.end(),
                [](const HidReportBits& a, const HidReportBits& b) { return a.report_id < b.report_id; });
    }
    return std::move(collections_);
  }

 private:
  static std::nullopt_t Fail(ReportDescriptorError* error, std::size_t offset, std::string text) {
    if (error) *error = {offset, std::move(text)};
    return std::nullopt;
  }

  std::string Main(std::uint8_t tag) {
    std::string failure;
    switch (tag) {
      case kInput:
      case kOutput:
      case kFeature: failure = Data(tag); break;
      case kCollection:
        // Depth is checked before it grows, so at most 32 levels are ever open.
        if (depth_ >= kMaxCollectionDepth) {
          failure = Format("collections nested deeper than %u", kMaxCollectionDepth);
          break;
        }
        // Only outermost collections get an entry; nested ones add their bits to the enclosing
        // one.
        if (depth_ == 0) {
          if (collections_.size() >= kMaxTopLevelCollections) {
            failure = Format("more than %u top-level collections", unsigned(kMaxTopLevelCollections));
            break;
          }
          collections_.push_back(NewCollection());
        }
        ++depth_;
        break;
      case kEndCollection:
        if (depth_ == 0) {
          failure = "end collection without collection";
          break;
        }
        --depth_;
        break;
      default: break;  // reserved main tags
    }
    // Locals apply to one main item only, so they are cleared after every main item, refused ones
    // included.
    locals_ = {};
    return failure;
  }

  HidTopLevelCollection NewCollection() const {
    HidTopLevelCollection collection;
    std::uint32_t usage = 0;
    bool extended = false;
    if (locals_.has_usage) {
      usage = locals_.usage;
      extended = locals_.extended;
    } else if (locals_.has_minimum) {
      usage = locals_.minimum;
      extended = locals_.minimum_extended;
    }
    // A short usage takes the usage page in force at the main item.
    collection.usage_page = extended ? static_cast<std::uint16_t>(usage >> 16) : globals_.usage_page;
    collection.usage = static_cast<std::uint16_t>(usage);
    return collection;
  }

  std::string Data(std::uint8_t tag) {
    // Data outside every collection belongs to no top-level collection; the
    // kernel accepts it, and so do we, without counting it anywhere.
    if (depth_ == 0) return {};
    // Depth above zero means a collection was pushed at depth zero, so back() exists and is the
    // current top-level one.
    HidTopLevelCollection& collection = collections_.back();
    auto it = std::find_if(collection.reports.begin(), collection.reports.end(),
                           [&](const HidReportBits& r) { return r.report_id == globals_.report_id; });
    // The first main item naming a new id adds its entry.
    if (it == collection.reports.end()) {
      collection.reports.push_back({});
      it = collection.reports.end() - 1;
      it->report_id = globals_.report_id;
    }
    std::uint32_t* bits = nullptr;
    switch (tag) {
      case kInput: bits = &it->input_bits; it->has_input = true; break;
      case kOutput: bits = &it->output_bits; it->has_output = true; break;
      // Only Feature reaches here.
      default: bits = &it->feature_bits; it->has_feature = true; break;
    }
    // Both factors are capped when set, so the product fits 32 bits.
    const std::uint32_t added = globals_.report_size * globals_.report_count;
    // Subtracting keeps the check itself from overflowing, since *bits never exceeds
    // kMaxReportBits.
    if (added > kMaxReportBits - *bits) {
      return Format("report %u longer than %u bits", globals_.report_id, kMaxReportBits);
    }
    *bits += added;
    return {};
  }

  std::string Global(std::uint8_t tag, std::uint32_t value, std::size_t size) {
    switch (tag) {
      case kUsagePage:
        if (value > 0xFFFF) return Format("usage page 0x%x out of range", value);
        globals_.usage_page = static_cast<std::uint16_t>(value);
        break;
      case kReportSize:
        if (value > kMaxReportSizeBits) return Format("report size %u out of range", value);
        globals_.report_size = value;
        break;
      case kReportCount:
        if (value > kMaxReportCount) return Format("report count %u out of range", value);
        globals_.report_count = value;
        break;
      case kReportId:
        // A Report ID with no data, with id 0, or with an id above one byte is refused.
        if (size == 0 || value == 0 || value > 0xFF) return Format("report id %u out of range", value);
        globals_.report_id = static_cast<std::uint8_t>(value);
        // One Report ID anywhere marks the whole descriptor.
        uses_report_ids_ = true;
        break;
      case kPush:
        if (stack_.size() >= static_cast<std::size_t>(kMaxGlobalStackDepth)) {
          return Format("push nested deeper than %u", kMaxGlobalStackDepth);
        }
        stack_.push_back(globals_);
        break;
      case kPop:
        if (stack_.empty()) return "pop without push";
        // Pop restores the report id too, so data items after it count toward the saved id.
        globals_ = stack_.back();
        stack_.pop_back();
        break;
      case kLogicalMinimum:
      case kLogicalMaximum:
      case kPhysicalMinimum:
      case kPhysicalMaximum:
      case kUnitExponent:
      case kUnit:
      default: break;
    }
    return {};
  }

  void Local(std::uint8_t tag, std::uint32_t value, std::size_t size) {
    // Further Usages or Usage Minimums before the next main item are ignored.
    if (tag == kUsage && !locals_.has_usage) {
      locals_.has_usage = true;
      locals_.extended = size == 4;
      locals_.usage = value;
    } else if (tag == kUsageMinimum && !locals_.has_minimum) {
      locals_.has_minimum = true;
      locals_.minimum_extended = size == 4;
      locals_.minimum = value;
    }
    // Usage Maximum, designators, strings and delimiters do not shape reports.
  }

  std::span<const std::uint8_t> bytes_;
  Globals globals_;
  Locals locals_;
  std::vector<Globals> stack_;
  int depth_ = 0;
  bool uses_report_ids_ = false;
  std::vector<HidTopLevelCollection> collections_;
};

// Picks the longest report of one kind through member pointers: 12 input bits give (12+7)/8 = 2
// bytes plus the id byte, so 3.
int LengthOf(const std::vector<HidReportBits>& reports, bool HidReportBits::*has,
             std::uint32_t HidReportBits::*bits) {
  int longest = 0;
  for (const auto& report : reports) {
    if (!(report.*has)) continue;
    // Bits stay at most 131072, so bytes stay at most 16385 and fit an int.
    longest = std::max(longest, static_cast<int>((report.*bits + 7) / 8) + 1);
  }
  return longest;
}

}  // namespace

int HidTopLevelCollection::InputLength() const {
  return LengthOf(reports, &HidReportBits::has_input, &HidReportBits::input_bits);
}
int HidTopLevelCollection::OutputLength() const {
  return LengthOf(reports, &HidReportBits::has_output, &HidReportBits::output_bits);
}
int HidTopLevelCollection::FeatureLength() const {
  return LengthOf(reports, &HidReportBits::has_feature, &HidReportBits::feature_bits);
}

std::vector<std::uint8_t> HidTopLevelCollection::InputReportIds() const {
  std::vector<std::uint8_t> ids;
  // Without report ids nothing is listed, even when input reports exist.
  if (!uses_report_ids) return ids;
  for (const auto& report : reports) {
    if (report.has_input) ids.push_back(report.report_id);
  }
  return ids;
}

std::optional<std::vector<HidTopLevelCollection>> ParseReportDescriptor(std::span<const std::uint8_t> descriptor,
                                                                        ReportDescriptorError* error) {
  // A fresh Parser per call, so no state carries over between calls.
  return Parser(descriptor).Run(error);
}

}  // namespace nimbrel
