/*
 * Fills VirtualDemoIds from the settings and descriptions: product ids start at zero, so only
 * families whose has_device holds for g set theirs, and the switch keyboard is set when nMsFw and
 * KeySwVk[0] are both nonzero.
 */
#include "devices/virtual/configured_ids.h"

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/device_families.h"
#include "devices/hid/device_drivers.h"

namespace nimbrel {

VirtualDemoIds ConfiguredVirtualIds(const GlobalSettings& g, const DeviceDescriptions& d) {
  VirtualDemoIds ids;
  // Only the families that have a device get their virtual device.
  ids.mouse_product_id = 0;
  ids.keyboard_product_id = 0;
  ids.pad_product_id = 0;
  for (const DeviceFamily& family : DeviceFamilies())
    if (family.has_device(g)) family.virtual_ids(d, ids);
  if (g.nMsFw != 0 && d.Ms.KeySwVk[0] != 0) {
    // A KbIC naming neither family gives kNone, which MakeVirtualDemoSet treats as no combo.
    ids.switch_keyboard = d.Ms.KbIC == kKbICOlm ? VirtualKeyboardFamily::kOlm
                          : d.Ms.KbIC == kKbICTarn ? VirtualKeyboardFamily::kTarn
                                                   : VirtualKeyboardFamily::kNone;
    ids.switch_vendor_id = static_cast<std::uint16_t>(d.Ms.KbVID);
    ids.switch_product_id = static_cast<std::uint16_t>(d.Ms.KbPID);
  }
  return ids;
}

}  // namespace nimbrel
