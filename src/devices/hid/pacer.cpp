/*
 * Sleeps the calling thread for each wait; zero or negative waits return at once.
 */
#include "devices/hid/pacer.h"

#include <chrono>
#include <thread>

namespace nimbrel {

void RealPacer::Wait(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace nimbrel
