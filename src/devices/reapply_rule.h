// Re-apply on plug-in and after resume (ReapplyOnArrival in lang.ini, off by
// default): a device that was unplugged, or a system that slept, may come
// back with its own defaults, so the current profile is sent to it again,
// quietly and once. The hub calls Arrived after the arrival handling has run
// (the device is found again), Left on a removal and Resumed when the
// system woke. Each device waits for a settle time after the last of these
// events before it is due, so a device that comes and goes in a burst gets
// one apply, after the burst, and one that left for good gets none.
//
// A timer thread of the rule's own (started with the first event, joined by
// Stop) calls `due` when a settle time has run out; the hub posts itself a
// ReapplyDue event from there and takes the due devices on its main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "devices/models/apply_thread.h"

namespace nimbrel {

// After the last plug event of a device (or the wake-up) this long passes
// before the profile goes to it: a flapping cable or a hub that powers up
// its ports one by one settles within it.
inline constexpr int kReapplySettleMs = 2000;

// The request a re-apply posts: the device's full apply without the
// progress window (mouse 0x002F, keyboard and pad 0x0007).
ApplyFlags ReapplyFlags(DeviceRole device);

class ReapplyRule {
 public:
  ReapplyRule(std::chrono::milliseconds settle, std::function<void()> due);
  ~ReapplyRule();
  ReapplyRule(const ReapplyRule&) = delete;
  ReapplyRule& operator=(const ReapplyRule&) = delete;

  // Off forgets what was waiting.
  void SetEnabled(bool on);
  bool Enabled() const;

  // Main thread. Ignored while off.
  void Arrived(DeviceRole device);
  void Left(DeviceRole device);
  void Resumed(const std::vector<DeviceRole>& devices);

  // Main thread: the devices whose settle time is over, each once.
  std::vector<DeviceRole> TakeDue();

  // Joins the timer thread; nothing is due afterwards. Idempotent.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kDevices = kDeviceRoleCount;
  static int Index(DeviceRole device) { return RoleIndex(device); }
  void Schedule(DeviceRole device);  // with mutex_ held
  void Loop();

  const std::chrono::milliseconds settle_;
  const std::function<void()> due_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool enabled_ = false;
  bool stop_ = false;
  std::optional<Clock::time_point> deadline_[kDevices];
  std::thread timer_;
};

}  // namespace nimbrel
