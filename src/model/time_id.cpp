#include "model/time_id.h"

#include <chrono>
#include <ctime>

namespace nimbrel {

TimeOfDay LocalClock::Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

std::uint32_t TimeOfDayId(const TimeOfDay& t) {
  return (static_cast<std::uint32_t>(t.hour % 16) << 20) | (static_cast<std::uint32_t>(t.minute & 0x3F) << 14) |
         (static_cast<std::uint32_t>(t.second & 0x3F) << 8) | static_cast<std::uint32_t>(t.millisecond % 256);
}

std::uint32_t TimeIdMaker::Make(const std::function<bool(std::uint32_t)>& used) {
  auto taken = [&](std::uint32_t id) { return id == 0 || (used && used(id)); };
  // Each try moves the clock by 20 ms, so a real clock gives a free id within
  // a few tries; the bound only matters for a clock that stands still.
  constexpr int kTries = 64;
  std::uint32_t id = 0;
  for (int i = 0; i < kTries; ++i) {
    pacer_.Wait(20);
    id = TimeOfDayId(clock_.Now());
    if (!taken(id)) return id;
  }
  // Step through the id space field by field (millisecond byte, second,
  // minute, hour mod 16), so every id made here is one the clock could give.
  TimeOfDay t{static_cast<int>((id >> 20) & 0xF), static_cast<int>((id >> 14) & 0x3F),
              static_cast<int>((id >> 8) & 0x3F), static_cast<int>(id & 0xFF)};
  for (std::uint32_t step = 0; step < 16u * 60u * 60u * 256u; ++step) {
    if (++t.millisecond == 256) {
      t.millisecond = 0;
      if (++t.second == 60) {
        t.second = 0;
        if (++t.minute == 60) {
          t.minute = 0;
          t.hour = (t.hour + 1) % 16;
        }
      }
    }
    id = TimeOfDayId(t);
    if (!taken(id)) return id;
  }
  return id;
}

}  // namespace nimbrel
