/*
 * Describes each device role, mouse, keyboard and pad, in one constant row. A row holds its names,
 * its firmware field and key in GlobalSettings, and callables that build the USB ids, driver,
 * model and virtual demo ids from the descriptions and services. Compile-time checks hold the
 * table to exactly one row per role, in the order of kDeviceRoles. The lookups scan the table by
 * role or by name.
 */
#include "devices/device_families.h"

#include <array>

#include "descriptions/device_descriptions.h"
#include "descriptions/firmware_variants.h"
#include "devices/hid/device_drivers.h"
#include "devices/hid/mouse_sensor_access.h"
#include "devices/models/dev_pad.h"
#include "devices/models/dev_tarn.h"
#include "devices/models/dev_vesk.h"
#include "devices/virtual/virtual_demo_set.h"

namespace nimbrel {

namespace {

// Both ids keep their low 16 bits: 0x12345 becomes 0x2345.
UsbId Ids(int vid, int pid) { return {static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid)}; }

// has_device differs per row: any nonzero nMsFw counts as a mouse, but the keyboard needs exactly
// kKbFwFirstFamily and the pad exactly kPadFwPad.
constexpr std::array<DeviceFamily, kDeviceRoleCount> kFamilies = {{
    {.role = DeviceRole::kMouse,
     .name = "mouse",
     .missing_text = "No Mouse Assigned",
     .firmware = &GlobalSettings::nMsFw,
     .firmware_key = "MsFw",
     .usb = [](const DeviceDescriptions& d) { return Ids(d.Ms.VID, d.Ms.PID); },
     .has_device = [](const GlobalSettings& g) { return g.nMsFw != 0; },
     .make_driver = [](const DriverServices& s) -> std::unique_ptr<CHidDrv> {
       // Only the mouse driver also takes the prompts, a configuration built from the mouse
       // description and gVar, and the sensor and state objects. Both pointers are dereferenced
       // here, so they must be set before a mouse driver is made.
       return std::make_unique<CDrvVesk>(s.access, s.pacer, s.prompts, MakeMouseDrvConfig(s.desc.Ms, s.gVar),
                                         *s.mouse_sensors, *s.mouse_state);
     },
     .make_model = [](const ModelServices& s) -> std::unique_ptr<CHidDev> { return std::make_unique<CDevVesk>(s); },
     .virtual_ids =
         [](const DeviceDescriptions& d, VirtualDemoIds& ids) {
           ids.mouse_vendor_id = static_cast<std::uint16_t>(d.Ms.VID);
           ids.mouse_product_id = static_cast<std::uint16_t>(d.Ms.PID);
           // sensor_index changes only when SensorIndexOf gives a nonzero index; a zero leaves the
           // earlier value.
           if (const int index = SensorIndexOf(d.nCfgSensor)) ids.sensor_index = static_cast<std::uint8_t>(index);
         },
     .full_apply = kFullApplyMouse,
     .drops_full_apply_while_busy = false,
     .list_picture = "ms.png",
     .list_text = "tc_msg24"},
    {.role = DeviceRole::kKeyboard,
     .name = "keyboard",
     .missing_text = "No Keyboard Assigned",
     .firmware = &GlobalSettings::nKbFw,
     .firmware_key = "KbFw",
     .usb = [](const DeviceDescriptions& d) { return Ids(d.Kb.VID, d.Kb.PID); },
     .has_device = [](const GlobalSettings& g) { return g.nKbFw == kKbFwFirstFamily; },
     .make_driver = [](const DriverServices& s) -> std::unique_ptr<CHidDrv> {
       // The keyboard and pad drivers take only the pacer, the access and their USB ids.
       return std::make_unique<CDrvTarn>(s.access, s.pacer, Ids(s.desc.Kb.VID, s.desc.Kb.PID));
     },
     .make_model = [](const ModelServices& s) -> std::unique_ptr<CHidDev> { return std::make_unique<CDevTarn>(s); },
     .virtual_ids =
         [](const DeviceDescriptions& d, VirtualDemoIds& ids) {
           ids.keyboard = VirtualKeyboardFamily::kTarn;
           ids.keyboard_vendor_id = static_cast<std::uint16_t>(d.Kb.VID);
           ids.keyboard_product_id = static_cast<std::uint16_t>(d.Kb.PID);
         },
     .full_apply = kFullApplyKeyboard,
     .drops_full_apply_while_busy = false,
     .list_picture = "kb.png",
     .list_text = "tc_msg25"},
    {.role = DeviceRole::kPad,
     .name = "pad",
     .missing_text = "No Mouse Pad Assigned",
     .firmware = &GlobalSettings::nPadFw,
     .firmware_key = "PadFw",
     .usb = [](const DeviceDescriptions& d) { return Ids(d.Pad.VID, d.Pad.PID); },
     .has_device = [](const GlobalSettings& g) { return g.nPadFw == kPadFwPad; },
     .make_driver = [](const DriverServices& s) -> std::unique_ptr<CHidDrv> {
       return std::make_unique<CDrvPad>(s.access, s.pacer, Ids(s.desc.Pad.VID, s.desc.Pad.PID));
     },
     .make_model = [](const ModelServices& s) -> std::unique_ptr<CHidDev> { return std::make_unique<CDevPad>(s); },
     .virtual_ids =
         [](const DeviceDescriptions& d, VirtualDemoIds& ids) {
           ids.pad_vendor_id = static_cast<std::uint16_t>(d.Pad.VID);
           ids.pad_product_id = static_cast<std::uint16_t>(d.Pad.PID);
         },
     .full_apply = kFullApplyPad,
     .drops_full_apply_while_busy = true,
     .list_picture = "pad.png",
     .list_text = "tc_msg1"},
}};

// Adding a role to kDeviceRoles without a row here, or with two rows, fails to compile.
static_assert([] {
  for (DeviceRole role : kDeviceRoles) {
    int rows = 0;
    for (const DeviceFamily& f : kFamilies) rows += f.role == role ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}(), "one row per role");
// The rows go in the order the user goes through the families; the hub's
// found bits (mouse 1, keyboard 2, pad 4) follow it.
static_assert([] {
  // Row i must hold role i, so the table's position matches the order of kDeviceRoles.
  for (std::size_t i = 0; i < kFamilies.size(); ++i)
    if (kFamilies[i].role != kDeviceRoles[i]) return false;
  return true;
}(), "rows in the order of kDeviceRoles");

}  // namespace

std::span<const DeviceFamily> DeviceFamilies() { return kFamilies; }

// A linear scan; the static checks ensure it always finds a row.
const DeviceFamily& FamilyOf(DeviceRole role) {
  for (const DeviceFamily& f : kFamilies)
    if (f.role == role) return f;
  return kFamilies[0];  // unreachable: every role has its row
}

// An exact, case-sensitive match against "mouse", "keyboard" or "pad"; any other name gives
// nullptr.
const DeviceFamily* FamilyNamed(std::string_view name) {
  for (const DeviceFamily& f : kFamilies)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace nimbrel
