/*
 * Builds the collections shared by both keyboard families: a boot-keyboard collection always, and
 * a consumer-control switch collection only when switch_keys is set. The switch helpers queue
 * fixed 3-byte input reports on that second collection.
 */
#include "devices/virtual/virtual_keyboard.h"

#include <array>
#include <utility>

namespace nimbrel {

VirtualKeyboard::VirtualKeyboard(std::string name, std::uint16_t vendor_id, std::uint16_t product_id,
                                 std::string product_string, bool switch_keys)
    : VirtualDevice(std::move(name), vendor_id, product_id, std::move(product_string)) {
  // Boot keyboard: 8-byte input report plus the LED output byte, id 1.
  keyboard_ = AddCollection({.usage_page = 0x01, .usage = 0x06, .input_length = 9, .output_length = 2,
                             .report_id = 1});
  if (switch_keys) {
    switch_ = AddCollection(
        {.usage_page = 0x0C, .usage = 0x01, .input_length = kSwitchReportLength, .report_id = kSwitchReportId});
  }
}

bool VirtualKeyboard::PressSwitchKey(std::uint8_t code) {
  return QueueSwitchReport(kSwitchReportId, code, kSwitchKeyMarker);
}

bool VirtualKeyboard::QueueSwitchReport(std::uint8_t report_id, std::uint8_t code, std::uint8_t marker) {
  // switch_ stays -1 when the constructor skipped the collection, so both helpers return false.
  if (switch_ < 0) return false;
  // The report ID goes in byte 0, followed by the key code and the marker.
  const std::array<std::uint8_t, kSwitchReportLength> report = {report_id, code, marker};
  return QueueInputReport(switch_, report);
}

}  // namespace nimbrel
