#include "devices/device_families.h"

#include <array>

#include "descriptions/device_descriptions.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

UsbId Ids(int vid, int pid) { return {static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid)}; }

constexpr std::array<DeviceFamily, kDeviceRoleCount> kFamilies = {{
    {.role = DeviceRole::kMouse,
     .name = "mouse",
     .missing_text = "No Mouse Assigned",
     .firmware = &GlobalSettings::nMsFw,
     .firmware_key = "MsFw",
     .usb = [](const DeviceDescriptions& d) { return Ids(d.Ms.VID, d.Ms.PID); },
     .has_device = [](const GlobalSettings& g) { return g.nMsFw != 0; },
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
     .full_apply = kFullApplyPad,
     .drops_full_apply_while_busy = true,
     .list_picture = "pad.png",
     .list_text = "tc_msg1"},
}};

static_assert([] {
  for (DeviceRole role : kDeviceRoles) {
    int rows = 0;
    for (const DeviceFamily& f : kFamilies) rows += f.role == role ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}(), "one row per role");

}  // namespace

std::span<const DeviceFamily> DeviceFamilies() { return kFamilies; }

const DeviceFamily& FamilyOf(DeviceRole role) {
  for (const DeviceFamily& f : kFamilies)
    if (f.role == role) return f;
  return kFamilies[0];  // unreachable: every role has its row
}

const DeviceFamily* FamilyNamed(std::string_view name) {
  for (const DeviceFamily& f : kFamilies)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace nimbrel
