/*
 * Keeps one optional deadline per device role behind one mutex: Arrived and Resumed set it to now
 * plus the settle time, while Left, SetEnabled(false) and Stop clear it. A timer thread, started
 * by the first Schedule, waits for the earliest deadline it has not yet reported and then calls
 * due_. The main thread then calls TakeDue, which clears the deadlines that have passed.
 */
#include "devices/reapply_rule.h"

#include "base/log.h"

namespace nimbrel {

ApplyFlags ReapplyFlags(DeviceRole device) { return FullApplyFlags(device).Quiet(); }

ReapplyRule::ReapplyRule(std::chrono::milliseconds settle, std::function<void()> due)
    : settle_(settle), due_(std::move(due)) {}

ReapplyRule::~ReapplyRule() { Stop(); }

void ReapplyRule::SetEnabled(bool on) {
  std::lock_guard lock(mutex_);
  enabled_ = on;
  if (!on)
    for (auto& d : deadline_) d.reset();
  wake_.notify_all();
}

bool ReapplyRule::Enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void ReapplyRule::Schedule(DeviceRole device) {
  // Each repeat event pushes the deadline out again. With a 2000 ms settle, events at 0 and 1500
  // ms give a single deadline at 3500 ms.
  deadline_[Index(device)] = Clock::now() + settle_;
  // The thread starts with the first event, so a hub with the option off
  // never has one.
  if (!timer_.joinable() && !stop_) timer_ = std::thread([this] { Loop(); });
  wake_.notify_all();
}

void ReapplyRule::Arrived(DeviceRole device) {
  std::lock_guard lock(mutex_);
  if (enabled_ && !stop_) Schedule(device);
}

void ReapplyRule::Left(DeviceRole device) {
  std::lock_guard lock(mutex_);
  deadline_[Index(device)].reset();
  wake_.notify_all();
}

void ReapplyRule::Resumed(const std::vector<DeviceRole>& devices) {
  std::lock_guard lock(mutex_);
  if (!enabled_ || stop_) return;
  for (DeviceRole device : devices) Schedule(device);
}

std::vector<DeviceRole> ReapplyRule::TakeDue() {
  std::vector<DeviceRole> due;
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  for (int i = 0; i < kDevices; ++i) {
    if (deadline_[i] && *deadline_[i] <= now) {
      deadline_[i].reset();
      due.push_back(static_cast<DeviceRole>(i));
    }
  }
  // Wakes Loop so it looks again at the deadlines now cleared.
  wake_.notify_all();
  return due;
}

void ReapplyRule::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    for (auto& d : deadline_) d.reset();
    wake_.notify_all();
  }
  // The join happens after the lock is released, because Loop must take the mutex to see stop_ and
  // end.
  if (timer_.joinable()) timer_.join();
}

void ReapplyRule::Loop() {
  std::unique_lock lock(mutex_);
  // The deadline the main thread was told about last; it is told once per
  // deadline, and again only when a later one passes.
  std::optional<Clock::time_point> told;
  while (!stop_) {
    std::optional<Clock::time_point> next;
    for (const auto& d : deadline_)
      if (d && (!told || *d > *told) && (!next || *d < *next)) next = d;
    if (!next) {
      wake_.wait(lock);
      continue;
    }
    if (Clock::now() < *next) {
      wake_.wait_until(lock, *next);
      continue;
    }
    told = next;
    // due_ runs without the mutex held, so other threads can use the rule during the callback.
    lock.unlock();
    due_();
    lock.lock();
  }
}

}  // namespace nimbrel
