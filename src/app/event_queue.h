// The main thread's event queue for front ends without a window system's
// own queue (the command line, the hub under the window, tests): worker
// threads post, the main thread takes the events one by one. Once closed,
// posts are dropped: a worker that posts while the program shuts down never
// reaches a handler that is gone.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "app/events.h"

namespace nimbrel {

class EventQueue final : public EventSink {
 public:
  // At most 10 000 events wait (what a window's queue holds); beyond that
  // posts fail.
  static constexpr std::size_t kDefaultLimit = 10000;
  explicit EventQueue(std::size_t limit = kDefaultLimit);
  ~EventQueue() override;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void Post(Event event) override;
  // The oldest event, or nothing when the queue is empty.
  std::optional<Event> Take();
  // Readable (poll) while events wait.
  int Fd() const { return fd_; }
  // From now on posts are dropped and the waiting events discarded.
  void Close();
  // Events dropped because the queue was full, since construction.
  std::size_t Dropped() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Event> events_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
  bool closed_ = false;
  bool full_ = false;
  int fd_ = -1;  // eventfd, semaphore-like: one count per queued event
};

}  // namespace nimbrel
