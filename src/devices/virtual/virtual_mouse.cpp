/*
 * Simulates the mouse firmware. The constructor adds four collections and builds one general page
 * per mode. HandleSetFeature sends writes to HandleCommand or HandleData, which check content with
 * the fault helpers and refuse through RefuseContent. HandleGetFeature returns the last answer or
 * the selected page. The Notify and Press methods change state under mutex_ and queue notification
 * reports. State returns a snapshot for tests.
 */
#include "devices/virtual/virtual_mouse.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <string>

#include "base/bytes.h"

namespace nimbrel {
namespace {

constexpr std::uint16_t kVendorPage = 0xFF00;
constexpr int kPayload = 8;  // first payload byte of a data report

// Colours of levels 0..7 as R, G, B: red, blue, green, cyan, magenta, white.
constexpr std::uint8_t kLevelColours[8][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
                                              {255, 0, 255}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}};

// Reads the bytes big-endian: {0x01, 0xF4} gives 500.
int GetBe16(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The 1-based position of `level` among the enabled levels of `disabled`; 0
// when the level is itself disabled.
int PositionOf(int level, std::uint8_t disabled) {
  // Example: with disabled 0xC0, level 1 counts levels 0 and 1 as enabled, giving 2. With disabled
  // 0x01, level 1 gives 1 and level 0 gives 0.
  if (level < 0 || level > 7 || (disabled >> level & 1)) return 0;
  int position = 0;
  for (int i = 0; i <= level; ++i) {
    if (!(disabled >> i & 1)) ++position;
  }
  return position;
}

// Example: 0xC0 disables two levels, leaving 6.
int EnabledCount(std::uint8_t disabled) { return 8 - std::popcount(disabled); }

std::string Text(const char* format, int a, int b = 0) {
  char text[128];
  // Output longer than 127 characters is truncated. A format with one conversion ignores b.
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The DPI codes each sensor takes, by the index the mouse reports: the
// chip's list of values, coded 1..n (0..n-1 for 0x3335).
struct SensorCodes {
  int index;
  int first;
  int count;
};
// Valid codes run from first to first+count-1. A sensor index not listed skips the DPI check in
// GeneralFault.
constexpr SensorCodes kSensorCodes[] = {
    {1, 1, 10},   {2, 1, 11},  {3, 1, 21},  {4, 1, 18},  {5, 1, 19},  {6, 1, 21},   {7, 1, 14},   {8, 1, 16},
    {9, 1, 100},  {11, 1, 59}, {12, 1, 8},  {14, 1, 73}, {15, 1, 170}, {16, 1, 134}, {17, 0, 160}, {19, 1, 24},
};

// What is wrong with a general-data write (empty: nothing).
std::string GeneralFault(std::span<const std::uint8_t> data, std::uint8_t sensor_index) {
  namespace gb = general_byte;
  // Checks run in order, and the first fault found is returned.
  if (data[gb::kMagic] != 0x64) return Text("byte 0 is 0x%02x, not 0x64", data[gb::kMagic]);
  const int rate = data[gb::kRate] & 0x0F;
  if (rate < 1 || rate > 4) return Text("report-rate code %d", rate);
  const std::uint8_t disabled = data[gb::kDisabled];
  const int enabled = EnabledCount(disabled);
  const int count = data[gb::kLevels] & 0x0F;
  // Example: byte 3 = 0x26 means count 6 at position 2, which passes with disabled 0xC0. A
  // position of 0 is not refused.
  const int position = data[gb::kLevels] >> 4;
  if (count != enabled) return Text("level count %d, but %d levels are enabled", count, enabled);
  if (position > enabled) return Text("current level at position %d of %d enabled levels", position, enabled);
  const SensorCodes* codes = nullptr;
  for (const SensorCodes& c : kSensorCodes) {
    if (c.index == sensor_index) codes = &c;
  }
  if (codes == nullptr) return {};
  // With separate X/Y each enabled level has two codes, at kDpiCodes+2*level+axis; otherwise one
  // code, at kDpiCodes+level. Example: level 2, axis 1 reads byte 10.
  const bool separate = (data[gb::kRate] & 0x80) != 0;
  for (int level = 0; level < 8; ++level) {
    if ((disabled >> level) & 1) continue;
    for (int axis = 0; axis < (separate ? 2 : 1); ++axis) {
      const int code = data[gb::kDpiCodes + (separate ? 2 * level + axis : level)];
      // Example: sensor 6 accepts codes 1..21, so 0 or 22 is refused.
      if (code < codes->first || code >= codes->first + codes->count) {
        return Text("DPI code %d of level %d is not in the sensor's table", code, level);
      }
    }
  }
  return {};
}

// What is wrong with a hardware macro (the 510 bytes of a buffer).
std::string MacroFault(std::span<const std::uint8_t> macro) {
  constexpr int kBound = 506;
  const int events = GetBe16(macro.data());
  // Each event takes 3 bytes after the 2-byte count. 168 events end at 506 and pass; 169 end at
  // 509 and are refused.
  const int end = 2 + 3 * events;
  if (end > kBound) return Text("%d events pass the %d-byte bound", events, kBound);
  for (int e = 0; e < events; ++e) {
    // The event type is bits 4..6 of the event's first byte.
    const int type = (macro[2 + 3 * e] >> 4) & 0x07;
    if (type < 1 || type > 6) return Text("event %d has type %d", e, type);
  }
  // Everything from the end of the last event to byte 509 must be zero.
  if (!AllZero(macro.subspan(static_cast<std::size_t>(end)))) {
    return Text("bytes after the %d events are not zero", events);
  }
  return {};
}

// What is wrong with the gun colours: a colour for a gun number that no
// key matrix carries (low byte 0x60 | number).
std::string GunFault(std::span<const std::uint8_t> colours,
                     const std::array<std::array<std::uint32_t, kMouseMatrixKeys>, kVirtualMouseModes>& matrices) {
  constexpr int kSnipeEntry = 11;  // bytes 33..35
  constexpr int kModeByte = 36;    // the red of gun 13
  // Covers 21 three-byte entries. Entry 11 (gun 12) is skipped, and byte 36 does not count toward
  // a colour.
  for (int gun = 1; gun <= kGunDataSize / 3; ++gun) {
    const int at = 3 * (gun - 1);
    if (at / 3 == kSnipeEntry) continue;
    bool coloured = false;
    for (int b = at; b < at + 3; ++b) coloured = coloured || (b != kModeByte && colours[b] != 0);
    if (!coloured) continue;
    bool carried = false;
    for (const auto& matrix : matrices) {
      // A gun is carried when any key code in any mode's matrix has low byte 0x60|gun; gun 5 needs
      // 0x65.
      for (const std::uint32_t code : matrix) carried = carried || (code & 0xFF) == static_cast<std::uint32_t>(0x60 | gun);
    }
    if (!carried || gun > 15) return Text("gun %d has a colour, but no key carries gun number %d", gun, gun);
  }
  return {};
}

}  // namespace

// Bytes not set here stay zero. The level colours are fixed per level, whatever the config says.
std::array<std::uint8_t, kGeneralPageSize> VirtualMouse::BuildGeneralPage(std::uint8_t sensor_index,
                                                                          const VirtualMouseModeConfig& mode) {
  namespace gb = general_byte;
  std::array<std::uint8_t, kGeneralPageSize> page{};
  page[gb::kMagic] = 0x64;
  page[gb::kSensor] = sensor_index & 0x3F;
  page[gb::kRate] = mode.rate_code & 0x0F;
  // Example: the defaults, disabled 0xC0 and level 1, give 6 | 2<<4 = 0x26.
  page[gb::kLevels] = static_cast<std::uint8_t>(EnabledCount(mode.disabled_mask) |
                                                PositionOf(mode.current_level, mode.disabled_mask) << 4);
  page[gb::kDisabled] = mode.disabled_mask;
  std::copy(mode.dpi_codes.begin(), mode.dpi_codes.end(), page.begin() + gb::kDpiCodes);
  for (int level = 0; level < 8; ++level) {
    std::copy_n(kLevelColours[level], 3, page.begin() + gb::kDpiColours + 3 * level);
  }
  page[gb::kLiftOff] = mode.lift_off;
  return page;
}

std::shared_ptr<VirtualMouse> VirtualMouse::Create(const VirtualMouseConfig& config) {
  return std::make_shared<VirtualMouse>(config);
}

// mode_count is clamped to 1..3.
VirtualMouse::VirtualMouse(const VirtualMouseConfig& config)
    : VirtualDevice(config.name, config.vendor_id, config.product_id, config.product_string),
      mode_count_(std::clamp(config.mode_count, 1, kVirtualMouseModes)) {
  // The ordinary pointer collection comes first, as on the real interface.
  pointer_ = AddCollection({.usage_page = 0x01, .usage = 0x02, .input_length = 8, .report_id = 1});
  // All three vendor collections share page 0xFF00, usage 1. HidAccess matching takes the first
  // that passes the filter, so without a filter it reaches command_; only the filter can pick
  // another.
  command_ = AddCollection(
      {.usage_page = kVendorPage, .usage = 1, .feature_length = kCommandLength, .report_id = kCommandReportId});
  data_ = AddCollection(
      {.usage_page = kVendorPage, .usage = 1, .feature_length = kDataLength, .report_id = kDataReportId});
  notify_ = AddCollection(
      {.usage_page = kVendorPage, .usage = 1, .input_length = kNotifyLength, .report_id = kNotifyReportId});
  state_.mode = std::clamp(config.mode, 1, kVirtualMouseModes);
  for (int m = 0; m < kVirtualMouseModes; ++m) {
    // All three pages share one sensor index; each page takes its own mode config.
    state_.general[m] = BuildGeneralPage(config.sensor_index, config.modes[m]);
  }
}

VirtualMouseState VirtualMouse::State() const {
  // Returns a copy taken under the lock, so tests see one consistent snapshot.
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualMouse::Edit(const std::function<void(VirtualMouseState&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(state_);
}

void VirtualMouse::SetSensorIndex(std::uint8_t index) {
  std::lock_guard lock(mutex_);
  for (auto& page : state_.general) {
    // Keeps bits 6..7 and replaces bits 0..5. Example: 0xC6 with index 11 becomes 0xCB.
    page[general_byte::kSensor] = static_cast<std::uint8_t>((page[general_byte::kSensor] & 0xC0) | (index & 0x3F));
  }
}

int VirtualMouse::HandleSetFeature(int collection, std::span<const std::uint8_t> report) {
  if (collection == command_) return HandleCommand(report);
  if (collection == data_) return HandleData(report);
  // Results are errno values, with 0 for success.
  return EINVAL;
}

int VirtualMouse::HandleCommand(std::span<const std::uint8_t> report) {
  // Byte 0, the report ID, is skipped. zero_from(i) requires c[i]..c[4] to be zero.
  const std::array<std::uint8_t, 5> c = {report[1], report[2], report[3], report[4], report[5]};
  const auto zero_from = [&](int i) { return AllZero(std::span(c).subspan(i)); };
  // The answer echoes the command, except that the mode query fills in the mode: 02 00 in mode 2
  // answers 02 02 00 00 00.
  std::array<std::uint8_t, 5> answer = c;
  switch (c[0]) {
    case 0x02:
      if (!zero_from(2)) return EPIPE;
      if (c[1] == 0) {
        answer[1] = static_cast<std::uint8_t>(state_.mode);
      } else if (c[1] <= kVirtualMouseModes) {
        state_.mode = c[1];
      } else {
        return EPIPE;
      }
      break;
    case 0x11:
    case 0x21:
    case 0x31:
      if (!zero_from(1)) return EPIPE;
      // The high nibble selects the page: 0x21 gives page 2.
      state_.selected_page = c[0] >> 4;
      break;
    case 0x1A:
      if (!zero_from(2)) return EPIPE;
      state_.debounce = c[1];
      break;
    case 0x1B:
      if (!zero_from(3)) return EPIPE;
      // The lift-off value is stored under the mode current when the command arrives.
      state_.lift_off[state_.mode - 1] = c[1];
      state_.lift_off_fix_line = c[2];
      break;
    default:
      return EPIPE;
  }
  // Rejected commands returned earlier, so they change neither the answer nor the journal.
  state_.answer = answer;
  JournalLocked(state_.commands, c);
  return 0;
}

int VirtualMouse::HandleData(std::span<const std::uint8_t> report) {
  const std::uint8_t block = report[1];
  const int fixed = GetBe16(&report[2]);
  // Bytes 4..7 must be zero, or the report stalls.
  if (!AllZero(report.subspan(4, 4))) return EPIPE;
  const auto payload = report.subspan(kPayload);
  // Example: 0x21 gives 1 and 0x32 gives 2. The macro block 0x30 also gives 2, but it does not use
  // the index.
  const int index = (block >> 4) - 1;  // page or mode 0..2 of 0x1n/0x2n/0x3n
  if ((block == 0x11 || block == 0x21 || block == 0x31) && fixed == 0x007B) {
    auto& page = state_.general[index];
    const std::uint8_t sensor = page[general_byte::kSensor] & 0x3F;
    if (const std::string fault = GeneralFault(payload.first(kGeneralWriteSize), sensor); !fault.empty()) {
      return RefuseContent("general data of page " + std::to_string(index + 1) + ": " + fault);
    }
    // Only bytes 0..139 of the page are replaced; bytes 140..499 keep their old values.
    std::copy_n(payload.begin(), kGeneralWriteSize, page.begin());
    // The sensor index is the hardware's; a write cannot change it.
    page[general_byte::kSensor] = static_cast<std::uint8_t>((page[general_byte::kSensor] & 0xC0) | sensor);
    ++state_.general_writes[index];
    return 0;
  }
  // Block 0x32 is shared with the gun block; the fixed value 0x0050 tells them apart. The 20 codes
  // take 80 payload bytes.
  if ((block == 0x12 || block == 0x22 || block == 0x32) && fixed == 0x0050) {
    for (int k = 0; k < kMouseMatrixKeys; ++k) state_.matrix[index][k] = GetLe32(&payload[4 * k]);
    ++state_.matrix_writes[index];
    return 0;
  }
  if (block == 0x30 && fixed == 0x0200) {
    // Buffer 0 stalls. A later write to the same buffer number replaces the stored macro.
    const int buffer = payload[0];
    if (buffer < 1) return EPIPE;
    const auto macro = payload.subspan(1, kMouseMacroSize);
    if (const std::string fault = MacroFault(macro); !fault.empty()) {
      return RefuseContent("macro buffer " + std::to_string(buffer) + ": " + fault);
    }
    state_.macros[buffer].assign(macro.begin(), macro.end());
    return 0;
  }
  if (block == 0x32 && fixed == 0x0025) {
    // Checked against the matrices held at this moment, so earlier matrix writes decide whether
    // the colours are accepted.
    if (const std::string fault = GunFault(payload.first(kGunDataSize), state_.matrix); !fault.empty()) {
      return RefuseContent("gun colours: " + fault);
    }
    std::array<std::uint8_t, kGunDataSize> gun{};
    std::copy_n(payload.begin(), kGunDataSize, gun.begin());
    state_.gun_data = gun;
    ++state_.gun_data_writes;
    return 0;
  }
  return EPIPE;
}

int VirtualMouse::HandleGetFeature(int collection, std::span<std::uint8_t> report) {
  if (collection == command_) {
    // The answer fills bytes 1..5 behind the report ID.
    std::copy(state_.answer.begin(), state_.answer.end(), report.begin() + 1);
    return 0;
  }
  if (collection == data_) {
    // Without a page selected the device answers an empty block.
    if (state_.selected_page >= 1) {
      const auto& page = state_.general[state_.selected_page - 1];
      // Example: page 2 answers 0x21. The 500 page bytes fill bytes 8..507 of the 520-byte report.
      report[1] = static_cast<std::uint8_t>(state_.selected_page << 4 | 1);
      std::copy(page.begin(), page.end(), report.begin() + kPayload);
    }
    return 0;
  }
  return EINVAL;
}

bool VirtualMouse::QueueNotifyLocked(std::uint8_t rate_code) {
  // Callers hold mutex_. The position is the current mode's, and the rate byte is 0 unless a rate
  // changed.
  const std::array<std::uint8_t, kNotifyLength> report = {
      kNotifyReportId, static_cast<std::uint8_t>(state_.mode),
      static_cast<std::uint8_t>(state_.DpiPosition(state_.mode) & 0x0F), 0, 0, rate_code, 0, 0};
  return QueueInputLocked(notify_, report);
}

bool VirtualMouse::NotifyDpi(int position) {
  std::lock_guard lock(mutex_);
  auto& page = state_.general[state_.mode - 1];
  const int enabled = EnabledCount(page[general_byte::kDisabled]);
  // Example: with 6 levels enabled, position 7 returns false and leaves the page unchanged.
  if (position < 1 || position > enabled || !PluggedLocked()) return false;
  // Only the high nibble changes; the count stays.
  page[general_byte::kLevels] = static_cast<std::uint8_t>((page[general_byte::kLevels] & 0x0F) | position << 4);
  return QueueNotifyLocked(0);
}

bool VirtualMouse::NotifyMode(int mode) {
  std::lock_guard lock(mutex_);
  // Modes 1..3 are accepted regardless of mode_count_.
  if (mode < 1 || mode > kVirtualMouseModes || !PluggedLocked()) return false;
  state_.mode = mode;
  return QueueNotifyLocked(0);
}

bool VirtualMouse::NotifyRate(int rate_code) {
  std::lock_guard lock(mutex_);
  if (rate_code < 1 || rate_code > 4 || !PluggedLocked()) return false;
  auto& page = state_.general[state_.mode - 1];
  // Keeps the high nibble, including the separate X/Y bit.
  page[general_byte::kRate] = static_cast<std::uint8_t>((page[general_byte::kRate] & 0xF0) | rate_code);
  return QueueNotifyLocked(static_cast<std::uint8_t>(rate_code));
}

bool VirtualMouse::PressDpiButton() {
  int next = 1;
  {
    // The next value is computed under the lock, and the lock is released before NotifyDpi takes
    // it again.
    std::lock_guard lock(mutex_);
    const auto& page = state_.general[state_.mode - 1];
    const int enabled = EnabledCount(page[general_byte::kDisabled]);
    const int position = state_.DpiPosition(state_.mode);
    // Example: position 6 of 6 wraps to 1, and position 0 also becomes 1.
    next = position >= enabled ? 1 : position + 1;
  }
  return NotifyDpi(next);
}

bool VirtualMouse::PressModeButton() {
  int next = 1;
  {
    std::lock_guard lock(mutex_);
    // Example: with mode_count 2, mode 2 or 3 wraps to 1.
    next = state_.mode >= mode_count_ ? 1 : state_.mode + 1;
  }
  return NotifyMode(next);
}

bool VirtualMouse::PressRateButton() {
  int next = 1;
  {
    std::lock_guard lock(mutex_);
    const int code = state_.general[state_.mode - 1][general_byte::kRate] & 0x0F;
    // Rate code 4 wraps to 1.
    next = code >= 4 ? 1 : code + 1;
  }
  return NotifyRate(next);
}

bool VirtualMouse::QueueNotification(const std::array<std::uint8_t, kNotifyLength>& report) {
  return QueueInputReport(notify_, report);
}

}  // namespace nimbrel
