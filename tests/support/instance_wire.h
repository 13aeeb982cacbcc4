// The instance protocol's tests on the wire: a connected pair of local
// sockets, and bytes read back as a message.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/instance_protocol.h"

namespace nimbrel::test {

struct SocketPair {
  int fd[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  // Sends all of bytes from the first end.
  void Send(const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(::send(fd[0], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
};

// Sends bytes and ends them, then reads one message of at most max_payload
// from the other end.
inline InstanceReadStatus ReadSent(const std::vector<std::uint8_t>& bytes, std::size_t max_payload,
                                   InstanceMessage& got) {
  SocketPair s;
  s.Send(bytes);
  ::shutdown(s.fd[0], SHUT_WR);
  return ReadInstanceMessage(s.fd[1], max_payload, 1000, got);
}

}  // namespace nimbrel::test
