// The part a device plays in a combination: the mouse, the keyboard, the
// pad. Pages ask for applies by role, the hub holds its slots by role, and
// the family table (devices/device_families.h) says everything else about
// each. The numbers are the ones the hub's log prints ("reset of device 1"
// is the mouse), so they stay.
#pragma once

#include <array>

namespace nimbrel {

enum class DeviceRole { kKeyboard = 0, kMouse = 1, kPad = 2 };

inline constexpr int kDeviceRoleCount = 3;
// Every role, in the order the command line and the user go through them.
inline constexpr std::array<DeviceRole, kDeviceRoleCount> kDeviceRoles = {DeviceRole::kMouse, DeviceRole::kKeyboard,
                                                                          DeviceRole::kPad};

constexpr int RoleIndex(DeviceRole role) { return static_cast<int>(role); }

}  // namespace nimbrel
