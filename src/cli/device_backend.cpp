#include "cli/device_backend.h"

#include <ostream>

#include "base/pacer.h"
#include "cli/simulated_ids.h"

namespace nimbrel::cli {

namespace {
KeepSimulatedDevices* g_kept = nullptr;  // tests only; see the header
}  // namespace

KeepSimulatedDevices::KeepSimulatedDevices() { g_kept = this; }
KeepSimulatedDevices::~KeepSimulatedDevices() {
  if (g_kept == this) g_kept = nullptr;
}

std::unique_ptr<DeviceBackend> OpenDeviceBackend(const Invocation& inv, const GlobalSettings& g,
                                                 const DeviceDescriptions& descriptions) {
  auto b = std::make_unique<DeviceBackend>();
  if (inv.options.simulate) {
    if (g_kept == nullptr) {
      b->simulated = MakeVirtualDemoSet(SimulatedIds(g, descriptions));
      // Nobody reads the devices' journal here, and `monitor` may run for
      // weeks: each transfer must not stay behind in memory.
      for (const auto& device : b->simulated.access->Devices()) device->SetRecording(false);
    } else {
      if (!g_kept->set_.access) g_kept->set_ = MakeVirtualDemoSet(SimulatedIds(g, descriptions));
      b->simulated = g_kept->set_;  // shares the devices
    }
    b->access = b->simulated.access.get();
    b->base_pacer = std::make_unique<InstantPacer>();  // virtual devices need no real waits
  } else {
    b->hidraw = std::make_unique<HidrawAccess>();
    b->access = b->hidraw.get();
    b->base_pacer = std::make_unique<RealPacer>();
  }
  b->pacer = b->base_pacer.get();
  if (inv.options.trace) {
    auto trace = TransferTrace::Create(*inv.options.trace);
    if (!trace) {
      *inv.err << "nimbrelctl: cannot write the trace file " << inv.options.trace->string() << "\n";
      return nullptr;
    }
    b->traced_access = std::make_unique<TracingHidAccess>(*b->access, trace);
    b->traced_pacer = std::make_unique<TracingPacer>(*b->pacer, trace);
    b->access = b->traced_access.get();
    b->pacer = b->traced_pacer.get();
  }
  return b;
}

}  // namespace nimbrel::cli
