// The description of the 0x3360 mouse that the virtual mouse plays, as the
// model tests and the apply benchmark use it: six DPI levels, three modes
// and 20 default button keys in matrix order (matrix index = key + 1; key 20
// has no matrix position).
#pragma once

#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"

namespace nimbrel {

// Fills the sensor table and sensor 0 of desc, makes 0x3360 the current
// sensor and sets the default keys of every mode.
void DescribeVirtualMouse(DeviceDescriptions& desc, UserPrompts& prompts);

}  // namespace nimbrel
