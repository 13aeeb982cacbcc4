// The main thread's message queue for front ends without a window system
// (the command line, tests): worker threads post, the main thread takes the
// messages one by one. Once closed, posts are dropped: a worker that posts
// while the program shuts down never reaches a handler that is gone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "app/message_sink.h"

namespace nimbrel {

struct PostedMessage {
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

class MessageQueue final : public MessageSink {
 public:
  // A window's queue holds at most 10 000 messages; beyond that posts fail.
  static constexpr std::size_t kDefaultLimit = 10000;
  explicit MessageQueue(std::size_t limit = kDefaultLimit);
  ~MessageQueue() override;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  // The oldest message, or nothing when the queue is empty.
  std::optional<PostedMessage> Take();
  // Readable (poll) while messages wait.
  int Fd() const { return fd_; }
  // From now on posts are dropped and the waiting messages discarded.
  void Close();
  // Messages dropped because the queue was full, since construction.
  std::size_t Dropped() const;

 private:
  mutable std::mutex mutex_;
  std::deque<PostedMessage> messages_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
  bool closed_ = false;
  bool full_ = false;
  int fd_ = -1;  // eventfd, semaphore-like: one count per queued message
};

}  // namespace nimbrel
