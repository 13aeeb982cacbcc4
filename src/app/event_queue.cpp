/*
 * Keeps a bounded FIFO of events under one mutex, with an eventfd counted in step: Post adds one
 * per queued event and Take reads one back, so the fd is readable while events wait.
 */
#include "app/event_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "base/log.h"

namespace nimbrel {

// In semaphore mode each read lowers the count by one; nonblocking, so a read on a zero count
// fails instead of waiting.
EventQueue::EventQueue(std::size_t limit)
    : limit_(limit), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)) {}

EventQueue::~EventQueue() {
  if (fd_ >= 0) close(fd_);
}

void EventQueue::Post(Event event) {
  std::lock_guard lock(mutex_);
  if (closed_) return;  // shutting down: the handlers may be gone
  if (events_.size() >= limit_) {
    // Logged once per burst, not once per event.
    if (!full_) g_pfnLog("PostMessage %s failed: queue full, messages dropped", EventName(event));
    full_ = true;
    ++dropped_;
    return;
  }
  // The first post that fits after a full spell logs the count; dropped_ is never reset, so it is
  // the total since construction.
  if (full_) {
    g_pfnLog("PostMessage: %zu messages dropped so far while the queue was full", dropped_);
    full_ = false;
  }
  events_.push_back(event);
  if (fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
  }
}

std::optional<Event> EventQueue::Take() {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  Event e = events_.front();
  events_.pop_front();
  if (fd_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
  }
  return e;
}

void EventQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  while (!events_.empty()) {
    events_.pop_front();
    std::uint64_t count = 0;
    // Each discarded event reads its count back, so the fd stops being readable once the queue is
    // empty.
    if (fd_ >= 0 && read(fd_, &count, sizeof count) < 0) break;
  }
  events_.clear();
}

std::size_t EventQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace nimbrel
