// Every fixed wait of the device protocols goes through a Pacer: the real
// one sleeps, the test one advances virtual time and records each wait, the
// instant one neither sleeps nor keeps anything (a simulation that runs for
// as long as the user likes must not grow with every wait).
#pragma once

#include <cstdint>
#include <vector>

namespace nimbrel {

class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void Wait(int milliseconds) = 0;
};

class RealPacer final : public Pacer {
 public:
  void Wait(int milliseconds) override;
};

class InstantPacer final : public Pacer {
 public:
  void Wait(int) override {}
};

// Sleeps the wait divided by `divisor`, at least 1 ms for any positive wait:
// threads that poll (the service thread waits 20 ms a pass) move quickly in
// soak runs and memory tests, yet never spin.
class ScaledPacer final : public Pacer {
 public:
  explicit ScaledPacer(int divisor) : divisor_(divisor > 0 ? divisor : 1) {}
  void Wait(int milliseconds) override;

 private:
  RealPacer real_;
  int divisor_;
};

}  // namespace nimbrel
