#include "base/pacer.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace nimbrel {

namespace {

// The kernel lets a sleeping thread wake up to its timer slack late (50 us
// by default) so that it can batch wake-ups. An apply makes some fifty
// waits in a row, and every late wake-up adds to the time the user waits
// for the device; a waiting thread asks for the smallest slack once.
void TightenTimerSlack() {
  thread_local const bool done = [] {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    return true;
  }();
  (void)done;
}

}  // namespace

void RealPacer::Wait(int milliseconds) {
  if (milliseconds <= 0) return;
  TightenTimerSlack();
  // An absolute deadline: a signal that interrupts the sleep resumes it
  // without stretching the wait.
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_nsec -= 1000000000L;
    ++deadline.tv_sec;
  }
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

void ScaledPacer::Wait(int milliseconds) {
  if (milliseconds <= 0) return;
  real_.Wait(std::max(1, milliseconds / divisor_));
}

}  // namespace nimbrel
