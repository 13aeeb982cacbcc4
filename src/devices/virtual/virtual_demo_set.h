// A ready set of virtual devices for the simulation and for tests: a mouse,
// a keyboard of either family, a pad and, on combo builds, the switch
// keyboard, built from the ids the description names (so that the set
// follows whatever the product data says). The defaults are the ids and
// strings of the bundled data: mouse 258a:1007 with the 0x3360 sensor,
// keyboard 258a:0049, pad 258a:0050.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_mouse.h"
#include "devices/virtual/virtual_olm_keyboard.h"
#include "devices/virtual/virtual_pad.h"
#include "devices/virtual/virtual_tarn_keyboard.h"

namespace nimbrel {

enum class VirtualKeyboardFamily { kNone, kTarn, kOlm };

struct VirtualDemoIds {
  // A zero product id leaves that device out.
  std::uint16_t mouse_vendor_id = 0x258A;
  std::uint16_t mouse_product_id = 0x1007;
  std::uint8_t sensor_index = 6;  // 0x3360
  std::uint8_t mouse_mode = 1;
  std::string mouse_product_string = "Nimbrel Demo Mouse";

  VirtualKeyboardFamily keyboard = VirtualKeyboardFamily::kTarn;
  std::uint16_t keyboard_vendor_id = 0x258A;
  std::uint16_t keyboard_product_id = 0x0049;
  std::string keyboard_product_string = "Nimbrel Demo Keyboard";

  std::uint16_t pad_vendor_id = 0x258A;
  std::uint16_t pad_product_id = 0x0050;
  std::string pad_product_string = "Nimbrel Demo Pad";

  // The combo's switch keyboard (kNone: no combo). With the keyboard's ids it
  // is that keyboard, which then also carries the switch-key collection.
  VirtualKeyboardFamily switch_keyboard = VirtualKeyboardFamily::kNone;
  std::uint16_t switch_vendor_id = 0x258A;
  std::uint16_t switch_product_id = 0x0016;
};

struct VirtualDemoSet {
  std::shared_ptr<VirtualHidAccess> access;
  std::shared_ptr<VirtualMouse> mouse;
  std::shared_ptr<VirtualTarnKeyboard> tarn;  // the keyboard, first family
  std::shared_ptr<VirtualOlmKeyboard> olm;    // the keyboard, second family
  std::shared_ptr<VirtualPad> pad;
  std::shared_ptr<VirtualKeyboard> switch_keyboard;  // may be the same object as tarn or olm
};

VirtualDemoSet MakeVirtualDemoSet(const VirtualDemoIds& ids = {});

}  // namespace nimbrel
