/*
 * A bounded, mutex-guarded FIFO through which worker threads post messages to the main thread,
 * paired with a semaphore-mode eventfd so the main thread can poll for work. Post adds one count
 * per queued message and Take reads one back, so the fd stays readable exactly while messages
 * wait. Close discards what waits and turns every later Post into a no-op.
 */
#include "app/message_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "base/log.h"

namespace nimbrel {

MessageQueue::MessageQueue(std::size_t limit)
    : limit_(limit), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE)) {}

MessageQueue::~MessageQueue() {
  if (fd_ >= 0) close(fd_);
}

void MessageQueue::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  std::lock_guard lock(mutex_);
  if (closed_) return;  // shutting down: the handlers may be gone
  if (messages_.size() >= limit_) {
    // Logged once per burst, not once per message.
    if (!full_) g_pfnLog("PostMessage %u failed: queue full, messages dropped", message);
    full_ = true;
    ++dropped_;
    return;
  }
  // The first post accepted after a run of drops reports the running total and re-arms the
  // one-time full warning.
  if (full_) {
    g_pfnLog("PostMessage: %zu messages dropped so far while the queue was full", dropped_);
    full_ = false;
  }
  messages_.push_back({message, wParam, lParam});
  if (fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
  }
}

std::optional<PostedMessage> MessageQueue::Take() {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  PostedMessage m = messages_.front();
  messages_.pop_front();
  if (fd_ >= 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(fd_, &count, sizeof count);
  }
  return m;
}

void MessageQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  while (!messages_.empty()) {
    messages_.pop_front();
    std::uint64_t count = 0;
    // Each discarded message takes its eventfd count with it, so the fd is no longer readable
    // afterwards.
    if (fd_ >= 0 && read(fd_, &count, sizeof count) < 0) break;
  }
  messages_.clear();
}

std::size_t MessageQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace nimbrel
