// What both keyboard families share: the ordinary keyboard collection and,
// on a combo's switch keyboard, the consumer-control collection (usage page
// 0x0C, usage 1) whose 3-byte input reports carry the key-switch keys:
// 02 <key code> 30.
#pragma once

#include <cstdint>
#include <string>

#include "devices/virtual/virtual_device.h"

namespace nimbrel {

class VirtualKeyboard : public VirtualDevice {
 public:
  static constexpr std::uint8_t kSwitchReportId = 2;
  static constexpr int kSwitchReportLength = 3;
  static constexpr std::uint8_t kSwitchKeyMarker = 0x30;

  // -1 when the keyboard has no switch-key collection.
  int switch_collection() const { return switch_; }
  // Queues 02 <code> 30; false without the collection or while unplugged.
  bool PressSwitchKey(std::uint8_t code);
  // Any 3-byte report on the switch-key collection, as it is.
  bool QueueSwitchReport(std::uint8_t report_id, std::uint8_t code, std::uint8_t marker);

 protected:
  VirtualKeyboard(std::string name, std::uint16_t vendor_id, std::uint16_t product_id,
                  std::string product_string, bool switch_keys);

 private:
  int keyboard_ = -1;
  int switch_ = -1;
};

}  // namespace nimbrel
