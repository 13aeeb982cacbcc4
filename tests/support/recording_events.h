// An EventSink for tests: keeps every event posted to it, from any thread,
// and lets the test wait for a number of them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "app/events.h"

namespace nimbrel::test {

class RecordingEvents final : public EventSink {
 public:
  void Post(Event event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The events once `count` have arrived, or what arrived in ten seconds.
  std::vector<Event> WaitFor(std::size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() >= count; });
    return events_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // The percentages of the ApplyProgress events, in order.
  std::vector<int> Progress() const {
    std::lock_guard lock(mutex_);
    std::vector<int> out;
    for (const Event& e : events_)
      if (const auto* p = std::get_if<ApplyProgress>(&e)) out.push_back(p->percent);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Event> events_;
};

}  // namespace nimbrel::test
