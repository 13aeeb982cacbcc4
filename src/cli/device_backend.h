// The devices a command talks to: the virtual set with --simulate (no real
// waits), else the hidraw backend; with --trace the backend and the pacer
// both write the transfer trace.
#pragma once

#include <memory>

#include "cli/cli.h"
#include "descriptions/device_descriptions.h"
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

// For tests that run nimbrelctl in the process several times: while one of
// these lives, every --simulate run uses the same virtual set (made by the
// first run, for the ids that run's data names), so what one run writes to
// the virtual devices is there for the next run and for the test to read.
// One at a time.
class KeepSimulatedDevices {
 public:
  KeepSimulatedDevices();
  ~KeepSimulatedDevices();
  KeepSimulatedDevices(const KeepSimulatedDevices&) = delete;
  KeepSimulatedDevices& operator=(const KeepSimulatedDevices&) = delete;
  // The set; empty (no access) until a run made it.
  const VirtualDemoSet& set() const { return set_; }

 private:
  friend std::unique_ptr<DeviceBackend> OpenDeviceBackend(const Invocation&, const GlobalSettings&,
                                                          const DeviceDescriptions&);
  VirtualDemoSet set_;
};

}  // namespace nimbrel::cli
