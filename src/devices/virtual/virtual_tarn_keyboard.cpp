/*
 * Emulates a keyboard with two vendor feature collections. The command collection picks what the
 * next data read returns, and the data collection takes configuration, key-matrix, macro,
 * effect-colour and LED blocks. HandleSetFeature routes each SET by collection. HandleData
 * dispatches on report byte 1, checks the header bytes and, for configuration and macros, the
 * content, then copies the payload into state_ and bumps a write counter. A GET on the data
 * collection answers from state_.pending, which only an accepted command sets. State and Edit copy
 * or change the state under mutex_.
 */
#include "devices/virtual/virtual_tarn_keyboard.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace nimbrel {
namespace {

constexpr std::uint16_t kVendorPage = 0xFF00;
constexpr int kPayload = 8;
constexpr int kEffectTable = 29;  // first byte of the effect colour table in the report

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Header bytes 2..7 of a data block: byte 2 as given, byte 4 = 0x40 when
// `with_length`, the others 0.
bool HeaderIs(std::span<const std::uint8_t> report, std::uint8_t byte2, bool with_length) {
  return report[2] == byte2 && report[3] == 0 && report[4] == (with_length ? 0x40 : 0) && report[5] == 0 &&
         report[6] == 0 && report[7] == 0;
}

// The configuration block carries its fixed markers 5A A5 at bytes 62, 63.
constexpr int kConfigMarker = 62;

// What is wrong with a macro page (empty: nothing): eight macros of 128
// bytes; a used one starts with a repeat count of at least 1 and never
// reaches its last two bytes.
std::string MacroPageFault(std::span<const std::uint8_t> page) {
  constexpr int kMacroSize = 128;
  // kTarnMatrixSize / 128 gives eight macros per 1024-byte page.
  for (int m = 0; m < kTarnMatrixSize / kMacroSize; ++m) {
    const auto macro = page.subspan(static_cast<std::size_t>(m * kMacroSize), kMacroSize);
    // An all-zero macro is unused and is never checked.
    if (AllZero(macro)) continue;
    // Bytes 0 and 1 hold the repeat count, and only both zero counts as 0.
    if (macro[0] == 0 && macro[1] == 0) return "macro " + std::to_string(m) + ": repeat count 0";
    if (macro[126] != 0 || macro[127] != 0) return "macro " + std::to_string(m) + ": bytes 126, 127 not zero";
  }
  return {};
}

}  // namespace

std::uint32_t VirtualTarnState::MatrixCode(int i) const {
  const std::uint8_t* p = &matrix[4 * i];
  // Most significant byte first: bytes 01 02 03 04 read as 0x01020304.
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

void VirtualTarnState::SetMatrixCode(int i, std::uint32_t code) {
  std::uint8_t* p = &matrix[4 * i];
  p[0] = static_cast<std::uint8_t>(code >> 24);
  p[1] = static_cast<std::uint8_t>(code >> 16);
  p[2] = static_cast<std::uint8_t>(code >> 8);
  p[3] = static_cast<std::uint8_t>(code);
}

std::shared_ptr<VirtualTarnKeyboard> VirtualTarnKeyboard::Create(const VirtualTarnConfig& config) {
  return std::make_shared<VirtualTarnKeyboard>(config);
}

VirtualTarnKeyboard::VirtualTarnKeyboard(const VirtualTarnConfig& config)
    : VirtualKeyboard(config.name, config.vendor_id, config.product_id, config.product_string,
                      config.switch_keys) {
  // The host sends its command report with one byte more than the
  // collection declares; the firmware takes it.
  command_ = AddCollection({.usage_page = kVendorPage, .usage = 1, .feature_length = kCommandLength,
                            .report_id = kCommandReportId, .max_set_length = kCommandLength + 1});
  data_ = AddCollection(
      {.usage_page = kVendorPage, .usage = 1, .feature_length = kDataLength, .report_id = kDataReportId});
  if (config.config) {
    state_.config = *config.config;
  } else {
    state_.config[0] = 0x01;
    state_.config[62] = 0x5A;
    state_.config[63] = 0xA5;
  }
  for (int i = 0; i < kTarnMatrixCodes; ++i) {
    // By default entry i < 100 holds 4 + i, so entry 0 is stored as bytes 00 00 00 04, and entries
    // 100..255 are 0.
    state_.SetMatrixCode(i, config.matrix ? (*config.matrix)[i] : (i < 100 ? 4u + i : 0u));
  }
}

VirtualTarnState VirtualTarnKeyboard::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualTarnKeyboard::Edit(const std::function<void(VirtualTarnState&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(state_);
}

int VirtualTarnKeyboard::HandleSetFeature(int collection, std::span<const std::uint8_t> report) {
  if (collection == command_) return HandleCommand(report);
  if (collection == data_) return HandleData(report);
  return EINVAL;
}

int VirtualTarnKeyboard::HandleCommand(std::span<const std::uint8_t> report) {
  std::array<std::uint8_t, 6> c{};
  // Takes the bytes after the id into six slots. A 7-byte report, which the command collection
  // allows, fills all six; a 6-byte one leaves c[5] at 0.
  std::copy(report.begin() + 1, report.end(), c.begin());
  // Only 83 00 00 00 00 00 and 84 C8 00 00 00 00 are accepted; anything else returns EPIPE and
  // leaves pending, last_command and the journal as they were.
  if (c[0] == 0x83 && AllZero(std::span(c).subspan(1))) {
    state_.pending = 0x83;
  } else if (c[0] == 0x84 && c[1] == 0xC8 && AllZero(std::span(c).subspan(2))) {
    state_.pending = 0x84;
  } else {
    return EPIPE;
  }
  state_.last_command = c;
  JournalLocked(state_.commands, c);
  return 0;
}

int VirtualTarnKeyboard::HandleData(std::span<const std::uint8_t> report) {
  // The payload starts at report byte 8, after the id and the seven header bytes 1..7.
  const auto payload = report.subspan(kPayload);
  switch (report[1]) {
    case 0x03:
      if (!HeaderIs(report, 0, false)) return EPIPE;
      // The markers are payload bytes 62 and 63, which are report bytes 70 and 71.
      if (payload[kConfigMarker] != 0x5A || payload[kConfigMarker + 1] != 0xA5) {
        return RefuseContent("configuration block without its markers 5A A5 at bytes 62, 63");
      }
      std::copy_n(payload.begin(), kTarnConfigSize, state_.config.begin());
      ++state_.config_writes;
      return 0;
    case 0x04:
      if (!HeaderIs(report, 0xC8, true)) return EPIPE;
      std::copy_n(payload.begin(), kTarnMatrixSize, state_.matrix.begin());
      ++state_.matrix_writes;
      return 0;
    case 0x05: {
      const std::uint8_t page = report[2];
      // Only CC, D0, D4 and D8 pass. D0 gives (0xD0 - 0xCC) / 4 = 1, so index stays 0..3 within
      // macro_pages.
      if (page < 0xCC || page > 0xD8 || (page - 0xCC) % 4 != 0 || !HeaderIs(report, page, true)) return EPIPE;
      const int index = (page - 0xCC) / 4;
      // The whole page is checked before anything is copied, so a refused page leaves the stored
      // one intact.
      if (const std::string fault = MacroPageFault(payload.first(kTarnMatrixSize)); !fault.empty()) {
        return RefuseContent("macro page " + std::to_string(index) + ": " + fault);
      }
      std::copy_n(payload.begin(), kTarnMatrixSize, state_.macro_pages[index].begin());
      ++state_.macro_page_writes[index];
      return 0;
    }
    case 0x08:
      // Report bytes 8..28 (21 bytes) must be zero; the colour table is the rest of the report
      // from byte 29, which is 1003 bytes of a 1032-byte report.
      if (!HeaderIs(report, 0xA8, true) || !AllZero(report.subspan(kPayload, kEffectTable - kPayload))) {
        return EPIPE;
      }
      // emplace replaces any table stored earlier.
      state_.effect_colours.emplace(report.begin() + kEffectTable, report.end());
      ++state_.effect_colour_writes;
      return 0;
    case 0x09: {
      // Byte 2 is the LED address and is compared with itself, so only bytes 3..7 are checked. Any
      // address is accepted and gets its own map entry, and a later write to the same address
      // replaces it.
      if (!HeaderIs(report, report[2], true)) return EPIPE;
      auto& leds = state_.led_matrices[report[2]];
      std::copy_n(payload.begin(), kTarnLedMatrixSize, leds.begin());
      ++state_.led_matrix_writes;
      return 0;
    }
    default:
      return EPIPE;
  }
}

int VirtualTarnKeyboard::HandleGetFeature(int collection, std::span<std::uint8_t> report) {
  if (collection == command_) {
    // Echoes command bytes c[0..4] after the id. Before any accepted command, the report is left
    // as the caller gave it.
    if (state_.last_command) std::copy_n(state_.last_command->begin(), kCommandLength - 1, report.begin() + 1);
    return 0;
  }
  if (collection != data_) return EINVAL;
  // With pending still 0, nothing is written and 0 is still returned.
  if (state_.pending == 0x83) {
    report[1] = 0x83;
    // The 136-byte configuration fills report bytes 8..143.
    std::copy(state_.config.begin(), state_.config.end(), report.begin() + kPayload);
  } else if (state_.pending == 0x84) {
    report[1] = 0x84;
    report[2] = 0xC8;
    // The 1024 matrix bytes fill report bytes 8..1031, the end of the 1032-byte report.
    std::copy(state_.matrix.begin(), state_.matrix.end(), report.begin() + kPayload);
  }
  return 0;
}

}  // namespace nimbrel
