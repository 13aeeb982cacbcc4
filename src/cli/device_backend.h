// The devices a command talks to: the virtual set with --simulate (no real
// waits), else the hidraw backend; with --trace the backend and the pacer
// both write the transfer trace.
#pragma once

#include <memory>

#include "cli/cli.h"
#include "devices/descriptions/device_descriptions.h"
#include "devices/hid/hid_trace.h"
#include "devices/virtual/virtual_demo_set.h"
#include "platform/hidraw_access.h"

namespace nimbrel::cli {

struct DeviceBackend {
  VirtualDemoSet simulated;  // empty without --simulate
  std::unique_ptr<HidrawAccess> hidraw;
  std::unique_ptr<Pacer> base_pacer;
  std::unique_ptr<TracingHidAccess> traced_access;
  std::unique_ptr<TracingPacer> traced_pacer;
  HidAccess* access = nullptr;  // what the drivers use
  Pacer* pacer = nullptr;
};

// Prints why and returns nothing when the trace file cannot be written.
std::unique_ptr<DeviceBackend> OpenDeviceBackend(const Invocation& inv, const GlobalSettings& g,
                                                 const DeviceDescriptions& descriptions);

}  // namespace nimbrel::cli
