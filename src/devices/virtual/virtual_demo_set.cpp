/*
 * Builds a VirtualDemoSet from VirtualDemoIds: one shared VirtualHidAccess, then a mouse, a
 * keyboard, an optional separate switch keyboard and a pad, each created only when its product id
 * is nonzero and each added to the access. MakeKeyboard picks the Tarn or Olm class by family and
 * fills the set's typed pointer for the first keyboard of that family. The switch keyboard either
 * reuses the main keyboard, when family and ids match, or is a second keyboard kept out of the
 * typed pointers.
 */
#include "devices/virtual/virtual_demo_set.h"

namespace nimbrel {
namespace {

// Returns nullptr for kNone, which callers check before adding to the access; only an empty
// set.tarn or set.olm is filled, so a later keyboard of the same family does not replace it.
std::shared_ptr<VirtualKeyboard> MakeKeyboard(VirtualKeyboardFamily family, const char* name,
                                              std::uint16_t vendor_id, std::uint16_t product_id,
                                              const std::string& product_string, bool switch_keys,
                                              VirtualDemoSet& set) {
  if (family == VirtualKeyboardFamily::kTarn) {
    VirtualTarnConfig config;
    config.name = name;
    config.vendor_id = vendor_id;
    config.product_id = product_id;
    config.product_string = product_string;
    config.switch_keys = switch_keys;
    auto keyboard = VirtualTarnKeyboard::Create(config);
    if (!set.tarn) set.tarn = keyboard;
    return keyboard;
  }
  if (family == VirtualKeyboardFamily::kOlm) {
    VirtualOlmConfig config;
    config.name = name;
    config.vendor_id = vendor_id;
    config.product_id = product_id;
    config.product_string = product_string;
    config.switch_keys = switch_keys;
    auto keyboard = VirtualOlmKeyboard::Create(config);
    if (!set.olm) set.olm = keyboard;
    return keyboard;
  }
  return nullptr;
}

}  // namespace

VirtualDemoSet MakeVirtualDemoSet(const VirtualDemoIds& ids) {
  VirtualDemoSet set;
  set.access = std::make_shared<VirtualHidAccess>();

  if (ids.mouse_product_id != 0) {
    VirtualMouseConfig config;
    config.vendor_id = ids.mouse_vendor_id;
    config.product_id = ids.mouse_product_id;
    config.product_string = ids.mouse_product_string;
    config.sensor_index = ids.sensor_index;
    config.mode = ids.mouse_mode;
    // Different levels per mode, so that discovery has something to tell
    // apart; lift-off 2 is the second level of the default LODVal.
    config.modes[1].current_level = 0;
    config.modes[1].rate_code = 3;
    config.modes[1].lift_off = 2;
    config.modes[2].current_level = 3;
    config.modes[2].disabled_mask = 0xE0;  // five levels
    config.modes[2].rate_code = 2;
    set.mouse = VirtualMouse::Create(config);
    set.access->Add(set.mouse);
  }

  const bool combo = ids.switch_keyboard != VirtualKeyboardFamily::kNone;
  // Shared when the switch keyboard has the main keyboard's family, vendor and product: that one
  // object is then built with switch_keys and serves as both.
  const bool shared = combo && ids.switch_keyboard == ids.keyboard && ids.switch_vendor_id == ids.keyboard_vendor_id &&
                      ids.switch_product_id == ids.keyboard_product_id;
  if (ids.keyboard_product_id != 0) {
    auto keyboard = MakeKeyboard(ids.keyboard, "keyboard", ids.keyboard_vendor_id, ids.keyboard_product_id,
                                 ids.keyboard_product_string, shared, set);
    if (keyboard) set.access->Add(keyboard);
    if (shared) set.switch_keyboard = keyboard;
  }
  // Requires !shared, so a shared combo whose keyboard product id is zero gets no switch keyboard
  // at all.
  if (combo && !shared && ids.switch_product_id != 0) {
    VirtualDemoSet scratch;  // keeps the switch keyboard out of set.tarn / set.olm
    set.switch_keyboard = MakeKeyboard(ids.switch_keyboard, "switch-keyboard", ids.switch_vendor_id,
                                       ids.switch_product_id, ids.keyboard_product_string, true, scratch);
    if (set.switch_keyboard) set.access->Add(set.switch_keyboard);
  }

  if (ids.pad_product_id != 0) {
    VirtualPadConfig config;
    config.vendor_id = ids.pad_vendor_id;
    config.product_id = ids.pad_product_id;
    config.product_string = ids.pad_product_string;
    set.pad = VirtualPad::Create(config);
    set.access->Add(set.pad);
  }
  return set;
}

}  // namespace nimbrel
