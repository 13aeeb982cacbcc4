#include "app/chunked_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

struct Write {
  OutputStream stream;
  std::string text;
  bool flush = false;
};

// What the peer receives, decoded; a message that is not a good chunk
// fails the test.
struct Received {
  std::vector<OutputChunk> chunks;
  void Take(const InstanceMessage& m) {
    const auto chunk = DecodeOutputChunk(m);
    ASSERT_TRUE(chunk) << "not a chunk";
    chunks.push_back(*chunk);
  }
};

std::vector<std::pair<OutputStream, std::string>> Flat(const std::vector<OutputChunk>& chunks) {
  std::vector<std::pair<OutputStream, std::string>> out;
  for (const OutputChunk& c : chunks) out.emplace_back(c.stream, c.bytes);
  return out;
}

constexpr OutputStream kOut = OutputStream::kOut;
constexpr OutputStream kErr = OutputStream::kErr;

// Whole lines go on at their newline, in the order written across the two
// streams; a line without its newline waits, unless a stream is flushed
// (the apply's progress bar redraws one line with \r and a flush).
TEST(ChunkedOutput, PassesLinesOnInWriteOrder) {
  struct Case {
    const char* name;
    std::vector<Write> writes;
    std::vector<std::pair<OutputStream, std::string>> before_end;  // received before Flush()
    std::vector<std::pair<OutputStream, std::string>> after_end;   // received in all
  };
  const std::vector<Case> cases = {
      {"a line in pieces is one chunk",
       {{kOut, "mouse"}, {kOut, ": "}, {kOut, "applied\n"}},
       {{kOut, "mouse: applied\n"}},
       {{kOut, "mouse: applied\n"}}},
      {"a partial line waits for its newline or the end",
       {{kOut, "Saved.\n"}, {kOut, "no newline"}},
       {{kOut, "Saved.\n"}},
       {{kOut, "Saved.\n"}, {kOut, "no newline"}}},
      {"a line of the other stream takes the partial one with it, in order",
       {{kOut, "abc"}, {kErr, "nimbrelctl: warning\n"}, {kOut, "def\n"}},
       {{kOut, "abc"}, {kErr, "nimbrelctl: warning\n"}, {kOut, "def\n"}},
       {{kOut, "abc"}, {kErr, "nimbrelctl: warning\n"}, {kOut, "def\n"}}},
      {"a flush passes a line without newline on",
       {{kErr, "\r[####................] 20%", true}, {kErr, "\r[########............] 40%", true}},
       {{kErr, "\r[####................] 20%"}, {kErr, "\r[########............] 40%"}},
       {{kErr, "\r[####................] 20%"}, {kErr, "\r[########............] 40%"}}},
      {"bytes are kept as they are", {{kOut, std::string("a\0b\r\n", 5)}}, {{kOut, std::string("a\0b\r\n", 5)}},
       {{kOut, std::string("a\0b\r\n", 5)}}},
      {"nothing written, nothing sent", {}, {}, {}},
  };
  for (const Case& c : cases) {
    Received got;
    ChunkedOutput output([&](InstanceMessage m) { got.Take(m); });
    for (const Write& w : c.writes) {
      std::ostream& to = w.stream == kOut ? output.out() : output.err();
      to << w.text;
      if (w.flush) to << std::flush;
    }
    EXPECT_EQ(Flat(got.chunks), c.before_end) << c.name;
    output.Flush();
    EXPECT_EQ(Flat(got.chunks), c.after_end) << c.name;
  }
}

// Output without a newline is not held without bound, and a write larger
// than one message goes as several chunks, each within the reply bound.
TEST(ChunkedOutput, LongOutputIsManyBoundedChunks) {
  Received got;
  ChunkedOutput output([&](InstanceMessage m) {
    EXPECT_LE(EncodeInstanceMessage(m).size(), kInstanceHeaderSize + kMaxReplyPayload);
    got.Take(m);
  });
  output.out() << std::string(ChunkedOutput::kHoldBytes, 'x');
  ASSERT_EQ(got.chunks.size(), 1u);
  EXPECT_EQ(got.chunks[0].bytes.size(), ChunkedOutput::kHoldBytes);

  got.chunks.clear();
  const std::string big = std::string(kMaxChunkBytes, 'y') + "tail\n";
  output.err() << big;
  ASSERT_EQ(got.chunks.size(), 2u);
  EXPECT_EQ(got.chunks[0].bytes.size(), kMaxChunkBytes);
  EXPECT_EQ(got.chunks[1].bytes, "tail\n");
  EXPECT_EQ(got.chunks[1].stream, kErr);
}

}  // namespace
}  // namespace nimbrel
