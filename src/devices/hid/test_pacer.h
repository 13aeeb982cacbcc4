// A Pacer for tests, benchmarks and dry runs: it never sleeps. Each wait
// advances a virtual clock and is recorded, so that callers can compare the
// waits of a protocol with the ones it must make.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "devices/hid/pacer.h"

namespace nimbrel {

class TestPacer final : public Pacer {
 public:
  void Wait(int milliseconds) override {
    std::lock_guard lock(mutex_);
    waits_.push_back(milliseconds);
    if (milliseconds > 0) now_ms_ += milliseconds;
  }

  // Every wait so far, in order.
  std::vector<int> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  // Virtual milliseconds since construction (the sum of the waits).
  std::int64_t now_ms() const {
    std::lock_guard lock(mutex_);
    return now_ms_;
  }
  // Forgets the recorded waits; the clock keeps running.
  void ClearWaits() {
    std::lock_guard lock(mutex_);
    waits_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> waits_;
  std::int64_t now_ms_ = 0;
};

}  // namespace nimbrel
