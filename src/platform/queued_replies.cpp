/*
 * Queues replies for one connection and writes them on a lazily started writer thread, so
 * producers never block on the peer. Finish or the destructor marks the queue finished; the writer
 * drains what is queued and exits, and Close joins it. After a failed write, the rest is counted
 * as dropped, not sent.
 */
#include "platform/queued_replies.h"

#include <cerrno>
#include <utility>

#include "base/log.h"
#include "platform/instance_protocol.h"

namespace nimbrel {

QueuedReplies::QueuedReplies(int fd, int timeout_ms, std::string operation)
    : fd_(fd), timeout_ms_(timeout_ms), operation_(std::move(operation)) {}

QueuedReplies::~QueuedReplies() {
  {
    std::lock_guard lock(mutex_);
    // Finished lets the writer drain what is already queued and then return, which Close waits
    // for.
    finished_ = true;
  }
  wake_.notify_one();
  Close();
}

void QueuedReplies::Send(InstanceMessage message) {
  std::lock_guard lock(mutex_);
  if (finished_ || gone_) {
    ++dropped_;
    return;
  }
  queue_.push_back(std::move(message));
  // Started only on the first Send, so an answer without chunks never creates a thread.
  if (!writer_.joinable()) writer_ = std::thread([this] { Write(); });
  wake_.notify_one();
}

void QueuedReplies::Finish(InstanceMessage last) {
  std::unique_lock lock(mutex_);
  if (finished_) return;
  finished_ = true;
  if (!writer_.joinable()) {
    lock.unlock();
    // Nothing went ahead of the reply (a short answer): no thread for it.
    if (!WriteInstanceMessage(fd_, last, timeout_ms_))
      g_pfnLog("%s, send err=%d: the peer went away, the answer is dropped", operation_.c_str(), errno);
    return;
  }
  if (gone_) {
    ++dropped_;
  } else {
    queue_.push_back(std::move(last));
  }
  lock.unlock();
  wake_.notify_one();
  Close();
}

void QueuedReplies::Write() {
  for (;;) {
    InstanceMessage message;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty() || finished_; });
      if (queue_.empty()) return;
      message = std::move(queue_.front());
      queue_.pop_front();
      // Once the peer is gone, later messages are still popped so the queue empties, and are only
      // counted.
      if (gone_) {
        ++dropped_;
        continue;
      }
    }
    if (WriteInstanceMessage(fd_, message, timeout_ms_)) continue;
    // errno is saved before the log call can change it.
    const int err = errno;
    g_pfnLog("%s, send err=%d: the peer went away, the rest of the output is dropped", operation_.c_str(), err);
    std::lock_guard lock(mutex_);
    gone_ = true;
    ++dropped_;
  }
}

void QueuedReplies::Close() {
  if (!writer_.joinable()) return;
  writer_.join();
  if (dropped_ > 0) g_pfnLog("%s ended; %zu messages to the peer dropped", operation_.c_str(), dropped_);
}

}  // namespace nimbrel
