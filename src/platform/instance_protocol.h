// Reading and writing instance messages (app/instance_message.h) on a
// local socket, with bounds and time limits, and the peer's user id.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/instance_message.h"

namespace nimbrel {

enum class InstanceReadStatus {
  kOk,
  kClosed,     // the peer closed before a whole message
  kTimeout,    // not all of it within the time
  kMalformed,  // wrong magic, or fields that do not fit the payload
  kTooLarge,   // a payload over the bound
  kVersion,    // another protocol version
};
const char* InstanceReadStatusName(InstanceReadStatus status);

// Reads one message; the whole message must arrive within timeout_ms.
// After kVersion, *version (when given) is the version the peer speaks.
InstanceReadStatus ReadInstanceMessage(int fd, std::size_t max_payload, int timeout_ms, InstanceMessage& out,
                                       std::uint16_t* version = nullptr);
// Writes one message within timeout_ms; false when the peer went (errno
// from send) or stalled (errno ETIMEDOUT).
bool WriteInstanceMessage(int fd, const InstanceMessage& message, int timeout_ms);

// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> PeerUid(int fd);

}  // namespace nimbrel
