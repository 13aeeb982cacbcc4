// The messages on the instance socket: what a later start, or `nimbrelctl`,
// says to the process that holds the instance lock, and its answer. The
// socket itself is the platform's (platform/instance_protocol.h).
//
// A message is a 12-byte header and a payload, all little-endian:
//
//   offset 0  u32  magic 0x4C52424E ("NBRL")
//   offset 4  u16  protocol version (kInstanceProtocolVersion)
//   offset 6  u16  kind (InstanceKind)
//   offset 8  u32  payload length in bytes
//   payload        u32 field count, then per field a u32 length and its bytes
//
// One request per connection, and one reply; a command carried out for the
// peer (kRun) sends its output first, as it is written, as any number of
// kChunk messages, then its kDone. Lengths are checked against the bounds
// below before anything is allocated, and every field must lie inside the
// payload with nothing left over; anything else is malformed and the
// connection is closed. Both ends come from one build: a message of another
// version is not read (the peer learns the version from the header). Only
// a peer of the same user is served (the socket's SO_PEERCRED), and the
// socket is made with mode 0600 in a private folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nimbrel {

inline constexpr std::uint32_t kInstanceMagic = 0x4C52424E;
// 2: a command's output comes in kChunk messages before its kDone.
inline constexpr std::uint16_t kInstanceProtocolVersion = 2;
inline constexpr std::size_t kInstanceHeaderSize = 12;
// A request carries an argument list; a reply a piece of a command's output
// (a long output is many of them).
inline constexpr std::size_t kMaxRequestPayload = 64 * 1024;
inline constexpr std::size_t kMaxReplyPayload = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxFields = 1024;

enum class InstanceKind : std::uint16_t {
  // Requests.
  kShow = 1,    // a later start: show your window. Reply kOk [pid]
  kWho = 2,     // who holds the lock. Reply kOk [role, pid, what]; role "window" or "command"
  kStatus = 3,  // the window's state. Reply kOk [key, value, key, value, ...]
  kRun = 4,     // carry out a command. Fields: RunRequest. Replies: kChunk..., then kDone
  // Replies.
  kOk = 0x80,
  kDone = 0x81,
  kRefused = 0x82,  // [reason]: the request was understood and not carried out
  kBusy = 0x83,     // [reason]: not now (starting, a pop-up is open); nothing was done
  kChunk = 0x84,    // [stream, bytes]: output of the running command, more follows (OutputChunk)
};

struct InstanceMessage {
  InstanceKind kind = InstanceKind::kOk;
  std::vector<std::string> fields;
};

struct InstanceHeader {
  std::uint32_t magic = 0;
  std::uint16_t version = 0;
  std::uint16_t kind = 0;
  std::uint32_t length = 0;
};

std::vector<std::uint8_t> EncodeInstanceMessage(const InstanceMessage& message);
bool IsKnownInstanceKind(std::uint16_t kind);
InstanceHeader DecodeInstanceHeader(std::span<const std::uint8_t, kInstanceHeaderSize> bytes);
// The fields of a payload; none when it is malformed (a length past the
// end, bytes left over, more than kMaxFields).
std::optional<std::vector<std::string>> DecodeInstanceFields(std::span<const std::uint8_t> payload);

// The arguments of a kRun request, in field order: the product data folder
// and the per-user data folder of the sender (they must be the window's),
// "1" when it wants the virtual devices, "1" for --json, then the command
// and its arguments.
struct RunRequest {
  std::string product_dir;
  std::string data_dir;
  bool simulate = false;
  bool json = false;
  std::vector<std::string> argv;  // the command word first
};
InstanceMessage EncodeRunRequest(const RunRequest& request);
std::optional<RunRequest> DecodeRunRequest(const InstanceMessage& message);

// A piece of a running command's output, in the order written: "out" for
// its standard output, "err" for its standard error, then the bytes (never
// none, at most kMaxChunkBytes).
enum class OutputStream : std::uint8_t { kOut, kErr };
struct OutputChunk {
  OutputStream stream = OutputStream::kOut;
  std::string bytes;
};
// What fits one kChunk within kMaxReplyPayload: the payload's field count,
// the tag's length and 3 bytes, and the bytes' length.
inline constexpr std::size_t kMaxChunkBytes = kMaxReplyPayload - 4 - (4 + 3) - 4;
InstanceMessage EncodeOutputChunk(const OutputChunk& chunk);
// None when the message is not a chunk of one of the two streams, or its
// bytes are empty or over kMaxChunkBytes.
std::optional<OutputChunk> DecodeOutputChunk(const InstanceMessage& message);

// A command's result as kDone carries it: the exit code, and output that
// was not sent in chunks before it (none from a window of this build).
struct RunReply {
  int exit_code = 1;
  std::string out;
  std::string err;
};
InstanceMessage EncodeRunReply(const RunReply& reply);
std::optional<RunReply> DecodeRunReply(const InstanceMessage& message);

}  // namespace nimbrel
