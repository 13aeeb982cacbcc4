// Every fixed wait of the device protocols goes through a Pacer: the real
// one sleeps, the test one advances virtual time and records each wait.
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

}  // namespace nimbrel
