// Profile, macro and bullet ids are 24-bit values made from the local time
// of day: ((hour mod 16) << 20) | (minute << 14) | (second << 8) |
// (millisecond mod 256). The maker waits 20 ms before reading the clock so
// that two ids made one after another differ.
#pragma once

#include <cstdint>
#include <functional>

#include "base/pacer.h"

namespace nimbrel {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class TimeOfDayClock {
 public:
  virtual ~TimeOfDayClock() = default;
  virtual TimeOfDay Now() = 0;
};

// The local wall clock.
class LocalClock final : public TimeOfDayClock {
 public:
  TimeOfDay Now() override;
};

std::uint32_t TimeOfDayId(const TimeOfDay& t);

class TimeIdMaker {
 public:
  TimeIdMaker(Pacer& pacer, TimeOfDayClock& clock) : pacer_(pacer), clock_(clock) {}

  // A new id that is not 0 and for which used(id) is false. The id is made
  // again (wait, read) while it is 0 or used; should the clock not move
  // (a stopped test clock), the millisecond field is stepped instead, so the
  // id keeps its format and the call always ends.
  std::uint32_t Make(const std::function<bool(std::uint32_t)>& used = {});

 private:
  Pacer& pacer_;
  TimeOfDayClock& clock_;
};

}  // namespace nimbrel
