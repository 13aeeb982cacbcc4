// A command's standard output and standard error as kChunk messages, for a
// command carried out for a peer on the instance socket: what the command
// writes to out() and err() reaches the sink in the order it was written,
// as whole lines where it can. A line is held until its newline (as a
// terminal's line-buffered output is), a flush of either stream passes
// everything held on, and so does a long run without a newline.
//
//   ChunkedOutput output([&](InstanceMessage m) { replies.Send(std::move(m)); });
//   inv.out = &output.out();
//   inv.err = &output.err();
//   RunCommand(inv);
//   output.Flush();   // a last line without its newline
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/instance_message.h"

namespace nimbrel {

class ChunkedOutput {
 public:
  // Called with each chunk, in order, under this object's lock: it should
  // not wait for the peer.
  using Sink = std::function<void(InstanceMessage)>;
  // How much is held without a newline before it is passed on anyway.
  static constexpr std::size_t kHoldBytes = 64 * 1024;

  explicit ChunkedOutput(Sink sink);
  ChunkedOutput(const ChunkedOutput&) = delete;
  ChunkedOutput& operator=(const ChunkedOutput&) = delete;

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }
  // Passes on everything held.
  void Flush();

 private:
  // Unbuffered: every write lands in the owner at once, so that the order
  // between the two streams is the order of the writes.
  class Buffer final : public std::streambuf {
   public:
    Buffer(ChunkedOutput& owner, OutputStream stream) : owner_(owner), stream_(stream) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    ChunkedOutput& owner_;
    OutputStream stream_;
  };

  void Write(OutputStream stream, const char* bytes, std::size_t n);
  void PassLocked();

  Sink sink_;
  std::mutex mutex_;
  std::vector<OutputChunk> held_;  // in write order; neighbours of one stream merged
  std::size_t held_bytes_ = 0;
  Buffer out_buffer_{*this, OutputStream::kOut};
  Buffer err_buffer_{*this, OutputStream::kErr};
  std::ostream out_{&out_buffer_};
  std::ostream err_{&err_buffer_};
};

}  // namespace nimbrel
