// The virtual devices that stand for the configured ones under --simulate.
#pragma once
#include "devices/virtual/virtual_demo_set.h"

namespace nimbrel {
struct GlobalSettings;
class DeviceDescriptions;
}  // namespace nimbrel

namespace nimbrel::cli {

VirtualDemoIds SimulatedIds(const GlobalSettings& g, const DeviceDescriptions& d);

}  // namespace nimbrel::cli
