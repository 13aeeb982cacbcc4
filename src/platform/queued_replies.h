// The messages that go back on one connection of the instance socket,
// written in order on a thread of their own. Whoever makes them -- a
// command carried out on the connection's thread, perhaps holding the store
// lock the window waits for -- never waits for the peer. A peer that goes
// away (nimbrelctl ended by Ctrl-C, its output pipe closed) or takes
// nothing for timeout_ms loses everything from then on; the command runs to
// its end all the same, and the loss is logged with the operation.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/instance_message.h"

namespace nimbrel {

class QueuedReplies {
 public:
  // fd: the connection, which the caller keeps open until Finish returned.
  // operation: what is answered, for the log ("Command of nimbrelctl dpi").
  QueuedReplies(int fd, int timeout_ms, std::string operation);
  // Finishes without a last message when Finish was not called.
  ~QueuedReplies();
  QueuedReplies(const QueuedReplies&) = delete;
  QueuedReplies& operator=(const QueuedReplies&) = delete;

  // Queues a message; the writer thread starts with the first one.
  void Send(InstanceMessage message);
  // Queues the last message (the reply) and returns when everything is
  // written or dropped. Nothing is sent after it.
  void Finish(InstanceMessage last);

 private:
  void Write();
  // The writer's end: joins it, and says how much was dropped.
  void Close();

  const int fd_;
  const int timeout_ms_;
  const std::string operation_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<InstanceMessage> queue_;
  bool finished_ = false;
  bool gone_ = false;
  std::size_t dropped_ = 0;
  std::thread writer_;
};

}  // namespace nimbrel
