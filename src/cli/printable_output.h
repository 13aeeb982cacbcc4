// The command line's output streams pass names and texts that come from
// files (profile and macro names, description texts) to a terminal: a
// control character among them (an escape sequence, a carriage return) is
// shown as "?" instead of acting on the terminal. Line feeds and tabs pass.
#pragma once

#include <ostream>
#include <streambuf>

namespace nimbrel::cli {

class PrintableBuf : public std::streambuf {
 public:
  explicit PrintableBuf(std::ostream& target) : target_(target.rdbuf()) {}
  ~PrintableBuf() override;
  PrintableBuf(const PrintableBuf&) = delete;
  PrintableBuf& operator=(const PrintableBuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Put(unsigned char c);

  std::streambuf* target_;
  bool lead_c2_ = false;  // a 0xC2 byte waits: a C1 control follows it, or a printable character
};

// An ostream that writes through a PrintableBuf.
class PrintableStream : public std::ostream {
 public:
  explicit PrintableStream(std::ostream& target) : std::ostream(nullptr), buf_(target) { rdbuf(&buf_); }

 private:
  PrintableBuf buf_;
};

}  // namespace nimbrel::cli
