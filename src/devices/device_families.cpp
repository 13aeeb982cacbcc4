#include "devices/device_families.h"

#include <array>

#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

constexpr std::array<DeviceFamily, kDeviceRoleCount> kFamilies = {{
    {DeviceRole::kMouse, "mouse", "No Mouse Assigned", [](const GlobalSettings& g) { return g.nMsFw != 0; },
     [](const GlobalSettings& g) { return g.nMsFw != 0; }, kFullApplyMouse, false},
    {DeviceRole::kKeyboard, "keyboard", "No Keyboard Assigned", [](const GlobalSettings& g) { return g.nKbFw != 0; },
     [](const GlobalSettings& g) { return g.nKbFw == kKbFwFirstFamily; }, kFullApplyKeyboard, false},
    {DeviceRole::kPad, "pad", "No Mouse Pad Assigned", [](const GlobalSettings& g) { return g.nPadFw != 0; },
     [](const GlobalSettings& g) { return g.nPadFw == kPadFwPad; }, kFullApplyPad, true},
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
