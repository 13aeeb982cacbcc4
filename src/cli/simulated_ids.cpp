/*
 * Hands the work to ConfiguredVirtualIds with the same settings and descriptions.
 */
#include "cli/simulated_ids.h"

#include "devices/virtual/configured_ids.h"

namespace nimbrel::cli {

VirtualDemoIds SimulatedIds(const GlobalSettings& g, const DeviceDescriptions& d) { return ConfiguredVirtualIds(g, d); }

}  // namespace nimbrel::cli
