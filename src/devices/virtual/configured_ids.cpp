#include "devices/virtual/configured_ids.h"

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/hid/device_drivers.h"

namespace nimbrel {

VirtualDemoIds ConfiguredVirtualIds(const GlobalSettings& g, const DeviceDescriptions& d) {
  VirtualDemoIds ids;
  ids.mouse_product_id = 0;
  ids.keyboard_product_id = 0;
  ids.pad_product_id = 0;
  if (g.nMsFw != 0) {
    ids.mouse_vendor_id = static_cast<std::uint16_t>(d.Ms.VID);
    ids.mouse_product_id = static_cast<std::uint16_t>(d.Ms.PID);
    if (const int index = SensorIndexOf(d.nCfgSensor)) ids.sensor_index = static_cast<std::uint8_t>(index);
    if (d.Ms.KeySwVk[0] != 0) {
      ids.switch_keyboard = d.Ms.KbIC == kKbICOlm ? VirtualKeyboardFamily::kOlm
                            : d.Ms.KbIC == kKbICTarn ? VirtualKeyboardFamily::kTarn
                                                     : VirtualKeyboardFamily::kNone;
      ids.switch_vendor_id = static_cast<std::uint16_t>(d.Ms.KbVID);
      ids.switch_product_id = static_cast<std::uint16_t>(d.Ms.KbPID);
    }
  }
  if (g.nKbFw == kKbFwFirstFamily) {
    ids.keyboard = VirtualKeyboardFamily::kTarn;
    ids.keyboard_vendor_id = static_cast<std::uint16_t>(d.Kb.VID);
    ids.keyboard_product_id = static_cast<std::uint16_t>(d.Kb.PID);
  }
  if (g.nPadFw == kPadFwPad) {
    ids.pad_vendor_id = static_cast<std::uint16_t>(d.Pad.VID);
    ids.pad_product_id = static_cast<std::uint16_t>(d.Pad.PID);
  }
  return ids;
}

}  // namespace nimbrel
