// One soak run's world, as `nimbrelctl --simulate monitor` builds it: the
// start-up on the product data, the profile store, the device hub with its
// threads over the virtual devices, and a main thread that pumps the hub's
// queue. Each event is driven on the virtual devices and followed until the
// hub has handled it, so that the figures are taken from a settled process.
//
// Plug events reach the hub either straight from the virtual devices (as
// the simulation does) or, with the uevent source, through the hot-plug
// monitor's tracker as the kernel reports them: every connection of the
// mouse gets a new HID device number (as uhid and Bluetooth give it) and
// now and then a removal is lost (the monitor's buffer overflowed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <random>
#include <sstream>

#include "soak/soak_mix.h"

namespace nimbrel::soak {

enum class PlugSource { kVirtual, kUevent };

struct SessionOptions {
  std::filesystem::path data_dir;  // the product data
  std::filesystem::path home;      // XDG_DATA_HOME of the run (its own profiles)
  PlugSource plug_source = PlugSource::kVirtual;
  // The service thread's polling waits are divided by this (20 ms: 1 ms).
  int poll_divisor = 20;
};

class Session {
 public:
  // Prints why to err and leaves ok() false when the start fails.
  Session(const SessionOptions& options, std::ostream& err);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const;
  bool HasSwitchKeys() const;
  // Drives one event and waits until the hub handled it; false when the
  // event could not be driven or its message never came (counted as missed).
  bool Run(EventKind kind, std::mt19937& random);
  // Until nothing waits: the queue is empty and every apply thread is idle.
  void Settle();
  // Hub shutdown and the profiles saved, as at the program's exit.
  void Finish();

 private:
  struct World;
  std::unique_ptr<World> world_;
};

}  // namespace nimbrel::soak
