// The instance protocol's tests on the wire: a connected pair of local
// sockets, bytes read back as a message, and a holder of the lock of an
// older build.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "platform/instance_lock.h"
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

// Holds the instance lock `name` in dir, and answers every request on its
// socket with a refusal in protocol version 1, as a program of the first
// protocol does.
class OldVersionHolder {
 public:
  OldVersionHolder(const std::filesystem::path& dir, const std::string& name) : lock_(dir) {
    EXPECT_EQ(lock_.TryAcquire(name), InstanceLock::Result::kAcquired);
    const std::string path = lock_.SocketPath(name).string();
    ::unlink(path.c_str());
    server_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(server_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(server_, 4), 0);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OldVersionHolder() {
    // Ends the accept of the serving thread.
    ::shutdown(server_, SHUT_RDWR);
    thread_.join();
    ::close(server_);
  }
  OldVersionHolder(const OldVersionHolder&) = delete;
  OldVersionHolder& operator=(const OldVersionHolder&) = delete;

 private:
  void Serve() {
    for (;;) {
      const int fd = ::accept(server_, nullptr, nullptr);
      if (fd < 0) return;
      std::uint8_t head[kInstanceHeaderSize];
      [[maybe_unused]] const ssize_t n = ::recv(fd, head, sizeof head, MSG_WAITALL);
      std::vector<std::uint8_t> reply = EncodeInstanceMessage({InstanceKind::kRefused, {"another version"}});
      PutLe16(&reply[4], 1);
      [[maybe_unused]] const ssize_t w = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }

  FileInstanceLock lock_;
  int server_ = -1;
  std::thread thread_;
};

}  // namespace nimbrel::test
