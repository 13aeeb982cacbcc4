/*
 * Frames instance messages on a connected local socket under one deadline per message. A read
 * takes the fixed header first and rejects a wrong magic, another version, an over-bound length or
 * an unknown kind before it sizes or reads any payload. A write encodes the whole message and
 * pushes it through poll-gated, non-blocking sends.
 */
#include "platform/instance_protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

namespace nimbrel {

namespace {

using Clock = std::chrono::steady_clock;

// Time left for poll, clamped to 0 once the deadline has passed, so poll then only checks and
// never waits.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly n bytes before the deadline. kOk, kClosed or kTimeout.
InstanceReadStatus ReadExactly(int fd, std::uint8_t* into, std::size_t n, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < n) {
    pollfd p{fd, POLLIN, 0};
    // One deadline spans all partial reads: with 40 ms left after 10 of 24 bytes, the next wait is
    // at most what remains, not another full timeout.
    const int ready = ::poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return InstanceReadStatus::kTimeout;
    const ssize_t got = ::recv(fd, into + done, n - done, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A recv of 0 is the peer closing before all n bytes came.
    if (got <= 0) return InstanceReadStatus::kClosed;
    done += static_cast<std::size_t>(got);
  }
  return InstanceReadStatus::kOk;
}

}  // namespace

const char* InstanceReadStatusName(InstanceReadStatus status) {
  switch (status) {
    case InstanceReadStatus::kOk: return "ok";
    case InstanceReadStatus::kClosed: return "closed";
    case InstanceReadStatus::kTimeout: return "timed out";
    case InstanceReadStatus::kMalformed: return "malformed";
    case InstanceReadStatus::kTooLarge: return "too large";
    case InstanceReadStatus::kVersion: return "another protocol version";
  }
  return "?";
}

InstanceReadStatus ReadInstanceMessage(int fd, std::size_t max_payload, int timeout_ms, InstanceMessage& out,
                                       std::uint16_t* version) {
  // Header and payload share this deadline, so a slow sender cannot stretch one message to twice
  // timeout_ms.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::uint8_t head[kInstanceHeaderSize];
  if (const auto s = ReadExactly(fd, head, sizeof head, deadline); s != InstanceReadStatus::kOk) return s;
  const InstanceHeader h = DecodeInstanceHeader(std::span<const std::uint8_t, kInstanceHeaderSize>(head));
  if (h.magic != kInstanceMagic) return InstanceReadStatus::kMalformed;
  // Version is checked before length and kind, so a peer of another build is reported as such, not
  // as malformed or too large.
  if (h.version != kInstanceProtocolVersion) {
    if (version) *version = h.version;
    return InstanceReadStatus::kVersion;
  }
  // Checked before the buffer is sized, so an oversized length is never allocated.
  if (h.length > max_payload) return InstanceReadStatus::kTooLarge;
  if (!IsKnownInstanceKind(h.kind)) return InstanceReadStatus::kMalformed;
  std::vector<std::uint8_t> payload(h.length);
  if (const auto s = ReadExactly(fd, payload.data(), payload.size(), deadline); s != InstanceReadStatus::kOk)
    return s;
  auto fields = DecodeInstanceFields(payload);
  if (!fields) return InstanceReadStatus::kMalformed;
  out.kind = static_cast<InstanceKind>(h.kind);
  out.fields = std::move(*fields);
  return InstanceReadStatus::kOk;
}

bool WriteInstanceMessage(int fd, const InstanceMessage& message, int timeout_ms) {
  const std::vector<std::uint8_t> bytes = EncodeInstanceMessage(message);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::size_t done = 0;
  while (done < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout sets no errno, so ETIMEDOUT is stored for callers that log it.
    if (ready == 0) errno = ETIMEDOUT;
    if (ready <= 0) return false;
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; MSG_DONTWAIT keeps send
    // from blocking past what poll reported.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<uid_t> PeerUid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // A short credential reply counts as no answer.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred.uid;
}

}  // namespace nimbrel
