/*
 * Lays out and takes apart the instance-socket messages: EncodeInstanceMessage writes the header
 * and length-prefixed fields, DecodeInstanceHeader and DecodeInstanceFields read them back, and
 * the pairs for kRun, kChunk and kDone map typed requests and replies onto field lists.
 * DecodeInstanceHeader only reads the four values and checks none; the field and typed decoders
 * return nothing for any message that breaks their layout.
 */
#include "app/instance_message.h"

#include <cstring>

#include "base/bytes.h"

namespace nimbrel {

namespace {

// The tags of a chunk's stream, by OutputStream.
constexpr const char* kStreamTags[] = {"out", "err"};

}  // namespace

bool IsKnownInstanceKind(std::uint16_t kind) {
  // Through the cast any number reaches the switch; one that names no enumerator falls to the
  // false below.
  switch (static_cast<InstanceKind>(kind)) {
    case InstanceKind::kShow:
    case InstanceKind::kWho:
    case InstanceKind::kStatus:
    case InstanceKind::kRun:
    case InstanceKind::kOk:
    case InstanceKind::kDone:
    case InstanceKind::kRefused:
    case InstanceKind::kBusy:
    case InstanceKind::kChunk:
      return true;
  }
  return false;
}

std::vector<std::uint8_t> EncodeInstanceMessage(const InstanceMessage& message) {
  // The payload is the 4-byte count plus, per field, a 4-byte length and its bytes: fields "ab"
  // and "" give 4 + 6 + 4 = 14, a 26-byte message.
  std::size_t payload = 4;
  for (const std::string& f : message.fields) payload += 4 + f.size();
  std::vector<std::uint8_t> out(kInstanceHeaderSize + payload);
  PutLe32(&out[0], kInstanceMagic);
  PutLe16(&out[4], kInstanceProtocolVersion);
  PutLe16(&out[6], static_cast<std::uint16_t>(message.kind));
  PutLe32(&out[8], static_cast<std::uint32_t>(payload));
  std::size_t at = kInstanceHeaderSize;
  PutLe32(&out[at], static_cast<std::uint32_t>(message.fields.size()));
  at += 4;
  for (const std::string& f : message.fields) {
    PutLe32(&out[at], static_cast<std::uint32_t>(f.size()));
    at += 4;
    if (!f.empty()) std::memcpy(&out[at], f.data(), f.size());
    at += f.size();
  }
  return out;
}

InstanceHeader DecodeInstanceHeader(std::span<const std::uint8_t, kInstanceHeaderSize> bytes) {
  return InstanceHeader{GetLe32(&bytes[0]), GetLe16(&bytes[4]), GetLe16(&bytes[6]), GetLe32(&bytes[8])};
}

std::optional<std::vector<std::string>> DecodeInstanceFields(std::span<const std::uint8_t> payload) {
  if (payload.size() < 4) return std::nullopt;
  const std::uint32_t count = GetLe32(payload.data());
  // Each field takes at least its 4-byte length, which bounds the count by
  // the payload before anything is reserved.
  if (count > kMaxFields || count > (payload.size() - 4) / 4) return std::nullopt;
  // The count check above keeps this reserve within kMaxFields and within what the payload could
  // hold: a 12-byte payload allows 2.
  std::vector<std::string> fields;
  fields.reserve(count);
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // at never passes the payload's size, so these subtractions cannot wrap.
    if (payload.size() - at < 4) return std::nullopt;
    const std::uint32_t len = GetLe32(payload.data() + at);
    at += 4;
    if (len > payload.size() - at) return std::nullopt;
    fields.emplace_back(reinterpret_cast<const char*>(payload.data() + at), len);
    at += len;
  }
  // Bytes left after the last field make the payload malformed.
  if (at != payload.size()) return std::nullopt;
  return fields;
}

InstanceMessage EncodeRunRequest(const RunRequest& request) {
  InstanceMessage m{InstanceKind::kRun, {request.product_dir, request.data_dir, request.simulate ? "1" : "0",
                                         request.json ? "1" : "0"}};
  m.fields.insert(m.fields.end(), request.argv.begin(), request.argv.end());
  return m;
}

std::optional<RunRequest> DecodeRunRequest(const InstanceMessage& message) {
  // Four fixed fields and a non-empty command word are required; any further fields are its
  // arguments.
  if (message.kind != InstanceKind::kRun || message.fields.size() < 5) return std::nullopt;
  const auto& f = message.fields;
  auto flag = [](const std::string& s) -> std::optional<bool> {
    if (s == "1") return true;
    if (s == "0") return false;
    return std::nullopt;
  };
  const auto simulate = flag(f[2]);
  const auto json = flag(f[3]);
  if (!simulate || !json || f[4].empty()) return std::nullopt;
  RunRequest r{f[0], f[1], *simulate, *json, std::vector<std::string>(f.begin() + 4, f.end())};
  return r;
}

InstanceMessage EncodeOutputChunk(const OutputChunk& chunk) {
  // The stream's value indexes kStreamTags: kOut gives "out", kErr "err".
  return InstanceMessage{InstanceKind::kChunk, {kStreamTags[static_cast<int>(chunk.stream)], chunk.bytes}};
}

std::optional<OutputChunk> DecodeOutputChunk(const InstanceMessage& message) {
  if (message.kind != InstanceKind::kChunk || message.fields.size() != 2) return std::nullopt;
  const std::string& bytes = message.fields[1];
  if (bytes.empty() || bytes.size() > kMaxChunkBytes) return std::nullopt;
  const std::string& tag = message.fields[0];
  if (tag == kStreamTags[0]) return OutputChunk{OutputStream::kOut, bytes};
  if (tag == kStreamTags[1]) return OutputChunk{OutputStream::kErr, bytes};
  return std::nullopt;
}

InstanceMessage EncodeRunReply(const RunReply& reply) {
  return InstanceMessage{InstanceKind::kDone, {std::to_string(reply.exit_code), reply.out, reply.err}};
}

std::optional<RunReply> DecodeRunReply(const InstanceMessage& message) {
  if (message.kind != InstanceKind::kDone || message.fields.size() != 3) return std::nullopt;
  const std::string& code = message.fields[0];
  // One to three digits with no sign, so stoi neither throws nor overflows: codes 0 to 999 read
  // back, "007" as 7.
  if (code.empty() || code.size() > 3 || code.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return RunReply{std::stoi(code), message.fields[1], message.fields[2]};
}

}  // namespace nimbrel
