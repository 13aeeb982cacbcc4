/*
 * Emulates a mouse pad whose 26 bytes of general data travel through one vendor feature
 * collection. The constructor registers it and copies the configured data into state_. A SET is
 * checked by GeneralFault; only if it passes does it replace the data and count the write, while a
 * refused one leaves state_ unchanged. A GET copies the stored data back after the report id.
 * State and Edit copy or change that state under mutex_.
 */
#include "devices/virtual/virtual_pad.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace nimbrel {

std::shared_ptr<VirtualPad> VirtualPad::Create(const VirtualPadConfig& config) {
  return std::make_shared<VirtualPad>(config);
}

VirtualPad::VirtualPad(const VirtualPadConfig& config)
    : VirtualDevice(config.name, config.vendor_id, config.product_id, config.product_string) {
  general_ = AddCollection(
      {.usage_page = 0xFF00, .usage = 1, .feature_length = kGeneralLength, .report_id = kGeneralReportId});
  state_.general = config.general;
}

VirtualPadState VirtualPad::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualPad::Edit(const std::function<void(VirtualPadState&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(state_);
}

namespace {

// Formats up to two ints into a 96-byte buffer; snprintf cuts longer text short, and formats with
// one conversion ignore b.
std::string Text(const char* format, int a, int b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// What is wrong with general data sent to the pad (empty: nothing): the
// effect number, the brightness code, and the option byte against the
// effect it belongs to.
std::string GeneralFault(std::span<const std::uint8_t> data) {
  constexpr int kEffect = 2, kSpeed = 3, kOption = 4, kColours = 5;
  const int effect = data[kEffect];
  // Any effect from 0 to 10 passes this check; 11 is refused.
  if (effect > 10) return Text("effect %d", effect);
  // The brightness code is the high nibble of the speed byte, so 0x42 gives 4.
  const int brightness = data[kSpeed] >> 4;
  if (brightness < 1 || brightness > 4) return Text("brightness code %d", brightness);
  const int option = data[kOption];
  switch (effect) {
    case 1:
    case 3:
      // The direction bit only.
      if (option != 0 && option != 0x80) return Text("option 0x%02x for effect %d", option, effect);
      break;
    case 4: {
      // The number of colours that follow; nothing after them.
      if (option > 7) return Text("%d colours for effect %d", option, effect);
      // Colours take 3 bytes each from index 5: with option 2 the check starts at byte 11, and
      // with 7 it starts at 26, an empty tail that always passes.
      const auto rest = data.subspan(static_cast<std::size_t>(kColours + 3 * option));
      if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b != 0; })) {
        return Text("colour bytes after the %d colours of effect %d", option, effect);
      }
      break;
    }
    default:
      if (option != 0) return Text("option 0x%02x for effect %d", option, effect);
      break;
  }
  return {};
}

}  // namespace

int VirtualPad::HandleSetFeature(int collection, std::span<const std::uint8_t> report) {
  if (collection != general_) return EINVAL;
  // data is report bytes 1..26, the part after the report id, and is what the checks index from 0.
  const auto data = report.subspan(1, kPadGeneralSize);
  // RefuseContent's result is returned as is, and nothing is stored or counted.
  if (const std::string fault = GeneralFault(data); !fault.empty()) return RefuseContent("general data: " + fault);
  std::copy_n(report.begin() + 1, kPadGeneralSize, state_.general.begin());
  ++state_.general_writes;
  return 0;
}

int VirtualPad::HandleGetFeature(int collection, std::span<std::uint8_t> report) {
  if (collection != general_) return EINVAL;
  // The data goes after the id byte, so it fills report bytes 1..26 of the 27.
  std::copy(state_.general.begin(), state_.general.end(), report.begin() + 1);
  return 0;
}

}  // namespace nimbrel
