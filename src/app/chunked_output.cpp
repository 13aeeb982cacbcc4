/*
 * Turns what the two ostreams write into kChunk messages: each Buffer hands its bytes straight to
 * Write, which holds them in held_ under the mutex until a newline, kHoldBytes held or Flush
 * passes them all to the sink.
 */
#include "app/chunked_output.h"

#include <cstring>
#include <utility>

namespace nimbrel {

ChunkedOutput::ChunkedOutput(Sink sink) : sink_(std::move(sink)) {}

ChunkedOutput::Buffer::int_type ChunkedOutput::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  owner_.Write(stream_, &ch, 1);
  return c;
}

std::streamsize ChunkedOutput::Buffer::xsputn(const char* s, std::streamsize n) {
  if (n > 0) owner_.Write(stream_, s, static_cast<std::size_t>(n));
  return n;
}

int ChunkedOutput::Buffer::sync() {
  owner_.Flush();
  return 0;
}

void ChunkedOutput::Write(OutputStream stream, const char* bytes, std::size_t n) {
  std::lock_guard lock(mutex_);
  if (held_.empty() || held_.back().stream != stream) held_.push_back(OutputChunk{stream, {}});
  held_.back().bytes.append(bytes, n);
  held_bytes_ += n;
  // A newline anywhere in these bytes passes on all that is held, the other stream's pieces too,
  // keeping their order.
  if (std::memchr(bytes, '\n', n) != nullptr || held_bytes_ >= kHoldBytes) PassLocked();
}

void ChunkedOutput::Flush() {
  std::lock_guard lock(mutex_);
  PassLocked();
}

void ChunkedOutput::PassLocked() {
  for (const OutputChunk& piece : held_) {
    // A piece over kMaxChunkBytes is cut into several messages of at most that size.
    for (std::size_t at = 0; at < piece.bytes.size(); at += kMaxChunkBytes)
      sink_(EncodeOutputChunk(OutputChunk{piece.stream, piece.bytes.substr(at, kMaxChunkBytes)}));
  }
  held_.clear();
  held_bytes_ = 0;
}

}  // namespace nimbrel
