// The virtual devices that stand for the configured ones (--simulate in both
// front ends): the ids the descriptions name, the mouse's sensor, and the
// combo's switch keyboard when the mouse names switch keys.
#pragma once

#include "devices/virtual/virtual_demo_set.h"

namespace nimbrel {

struct GlobalSettings;
class DeviceDescriptions;

VirtualDemoIds ConfiguredVirtualIds(const GlobalSettings& g, const DeviceDescriptions& d);

}  // namespace nimbrel
