// A Pacer for tests, benchmarks and dry runs: it never sleeps. Each wait
// advances a virtual clock and is recorded, so that callers can compare the
// waits of a protocol with the ones it must make.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "base/pacer.h"

namespace nimbrel {

class TestPacer final : public Pacer {
 public:
  void Wait(int milliseconds) override {
    std::function<void(int, int)> hook;
    int index = 0;
    {
      std::lock_guard lock(mutex_);
      waits_.push_back(milliseconds);
      if (milliseconds > 0) now_ms_ += milliseconds;
      hook = hook_;
      index = static_cast<int>(waits_.size());
    }
    if (hook) hook(index, milliseconds);
  }

  // Runs after every wait, on the waiting thread and outside the pacer's
  // lock, with the wait's number since the last ClearWaits (1-based) and its
  // length: a test acts at an exact point of a protocol (unplugs the device
  // between two transfers, say).
  void SetWaitHook(std::function<void(int index, int milliseconds)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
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
  std::function<void(int, int)> hook_;
};

}  // namespace nimbrel
