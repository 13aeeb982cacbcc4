// A command's output on the instance socket: kChunk messages on the wire,
// the lock passing them on as they come, and a peer that goes away.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "platform/instance_lock.h"
#include "platform/instance_protocol.h"
#include "platform/queued_replies.h"
#include "support/instance_wire.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::SocketPair;

std::vector<std::uint8_t> Payload(const std::vector<std::uint8_t>& body, std::uint32_t length) {
  std::vector<std::uint8_t> m(kInstanceHeaderSize + body.size());
  PutLe32(&m[0], kInstanceMagic);
  PutLe16(&m[4], kInstanceProtocolVersion);
  PutLe16(&m[6], static_cast<std::uint16_t>(InstanceKind::kChunk));
  PutLe32(&m[8], length);
  std::copy(body.begin(), body.end(), m.begin() + kInstanceHeaderSize);
  return m;
}

std::vector<std::uint8_t> Wire(const OutputChunk& chunk) { return EncodeInstanceMessage(EncodeOutputChunk(chunk)); }

TEST(InstanceChunks, ChunkOnTheWire) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    InstanceReadStatus read;
    std::optional<OutputChunk> chunk;  // when read
  };
  auto wire = [](std::vector<std::string> fields) {
    return EncodeInstanceMessage(InstanceMessage{InstanceKind::kChunk, std::move(fields)});
  };
  auto cut = [](std::vector<std::uint8_t> bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
  };
  const std::string binary("\r[##] 10%\0\xff", 12);
  const std::vector<Case> cases = {
      {"standard output", Wire({OutputStream::kOut, "Saved.\n"}), InstanceReadStatus::kOk,
       OutputChunk{OutputStream::kOut, "Saved.\n"}},
      {"standard error, any bytes", Wire({OutputStream::kErr, binary}), InstanceReadStatus::kOk,
       OutputChunk{OutputStream::kErr, binary}},
      {"no bytes", wire({"out", ""}), InstanceReadStatus::kOk, std::nullopt},
      {"unknown stream", wire({"log", "x"}), InstanceReadStatus::kOk, std::nullopt},
      {"stream only", wire({"out"}), InstanceReadStatus::kOk, std::nullopt},
      {"a third field", wire({"out", "x", "y"}), InstanceReadStatus::kOk, std::nullopt},
      {"truncated in its bytes", cut(Wire({OutputStream::kOut, "Saved.\n"}), 3),
       InstanceReadStatus::kClosed, std::nullopt},
      {"truncated in its header", cut(Wire({OutputStream::kOut, "x"}), 18), InstanceReadStatus::kClosed,
       std::nullopt},
      {"bytes longer than the payload", Payload({2, 0, 0, 0, 3, 0, 0, 0, 'o', 'u', 't', 200, 0, 0, 0, 'x'}, 16),
       InstanceReadStatus::kMalformed, std::nullopt},
      {"payload over the reply bound", Payload({}, kMaxReplyPayload + 1), InstanceReadStatus::kTooLarge,
       std::nullopt},
  };
  for (const Case& c : cases) {
    InstanceMessage got;
    ASSERT_EQ(test::ReadSent(c.bytes, kMaxReplyPayload, got), c.read) << c.name;
    if (c.read != InstanceReadStatus::kOk) continue;
    const auto chunk = DecodeOutputChunk(got);
    ASSERT_EQ(chunk.has_value(), c.chunk.has_value()) << c.name;
    if (!chunk) continue;
    EXPECT_EQ(chunk->stream, c.chunk->stream) << c.name;
    EXPECT_EQ(chunk->bytes, c.chunk->bytes) << c.name;
  }
}

// The largest chunk fills the reply bound exactly; one byte more is not a
// chunk (ChunkedOutput never makes one).
TEST(InstanceChunks, LargestChunkFillsTheReplyBound) {
  const auto bytes = Wire({OutputStream::kErr, std::string(kMaxChunkBytes, 'z')});
  ASSERT_EQ(bytes.size(), kInstanceHeaderSize + kMaxReplyPayload);
  const auto fields = DecodeInstanceFields(std::span<const std::uint8_t>(bytes).subspan(kInstanceHeaderSize));
  ASSERT_TRUE(fields);
  const auto chunk = DecodeOutputChunk(InstanceMessage{InstanceKind::kChunk, *fields});
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->bytes.size(), kMaxChunkBytes);
  EXPECT_FALSE(DecodeOutputChunk(InstanceMessage{InstanceKind::kChunk, {"err", std::string(kMaxChunkBytes + 1, 'z')}}));
}

// Through the lock: what the handler sends ahead of its reply reaches the
// asker while the handler still works, and in order.
TEST(InstanceChunks, AskPassesChunksOnAsTheyCome) {
  test::TempDir dir;
  FileInstanceLock window(dir.path());
  ASSERT_EQ(window.Acquire("MUTEX_QX_MS_0001"), InstanceLock::Result::kAcquired);
  std::promise<void> first_seen;
  auto seen = first_seen.get_future().share();
  window.SetRequestHandler([seen](const InstanceMessage&, const InstanceLock::ReplySink& send) {
    send(EncodeOutputChunk({OutputStream::kOut, "first\n"}));
    // The asker must have the first line before the handler goes on.
    const bool in_time = seen.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    send(EncodeOutputChunk({OutputStream::kErr, in_time ? "second\n" : "late\n"}));
    return EncodeRunReply({3, {}, {}});
  });
  FileInstanceLock client(dir.path(), "command", "nimbrelctl test");
  std::vector<std::string> got;
  const auto reply = client.Ask("MUTEX_QX_MS_0001", EncodeRunRequest({"/d", "/u", false, false, {"apply"}}), 2000,
                                nullptr, [&](const InstanceMessage& m) {
                                  const auto c = DecodeOutputChunk(m);
                                  if (!c) return false;
                                  got.push_back((c->stream == OutputStream::kOut ? "out:" : "err:") + c->bytes);
                                  if (got.size() == 1) first_seen.set_value();
                                  return true;
                                });
  ASSERT_TRUE(reply);
  EXPECT_EQ(got, (std::vector<std::string>{"out:first\n", "err:second\n"}));
  EXPECT_EQ(DecodeRunReply(*reply)->exit_code, 3);
  window.SetRequestHandler(nullptr);
}

// A peer that went away, or that stopped reading: the producer never waits,
// later messages are dropped, and the log names the operation.
TEST(InstanceChunks, APeerThatGoesAwayLosesTheRestAndIsLogged) {
  struct Case {
    const char* name;
    bool close_peer;  // else the peer stays and reads nothing
    int err;
  };
  for (const Case& c : {Case{"closed", true, EPIPE}, Case{"stalled", false, ETIMEDOUT}}) {
    test::LogCapture log;
    SocketPair s;
    if (c.close_peer) {
      ::close(s.fd[1]);
      s.fd[1] = -1;
    }
    {
      QueuedReplies replies(s.fd[0], 100, "Command of nimbrelctl apply");
      // Far more than a local socket buffers: Send must not wait for it.
      for (int i = 0; i < 8; ++i) replies.Send(EncodeOutputChunk({OutputStream::kOut, std::string(1 << 20, 'o')}));
      replies.Finish(EncodeRunReply({0, {}, {}}));
    }
    EXPECT_TRUE(log.Contains("Command of nimbrelctl apply, send err=" + std::to_string(c.err) +
                             ": the peer went away, the rest of the output is dropped"))
        << c.name;
    EXPECT_TRUE(log.Contains("Command of nimbrelctl apply ended; ")) << c.name;
  }
}

// A holder of another build is told apart at once from one that does not
// answer: it answers in another protocol version. nimbrelctl says so, and a
// window start logs it (it cannot ask that holder to show its window).
TEST(InstanceChunks, AHolderOfAnotherVersionIsNamedAsSuch) {
  test::TempDir dir;
  test::OldVersionHolder old(dir.path(), "MUTEX_QX_MS_0001");
  const std::string said =
      "it speaks instance protocol version 1, this program version " + std::to_string(kInstanceProtocolVersion);

  FileInstanceLock client(dir.path(), "command", "nimbrelctl test");
  FileInstanceLock::AskFailure why;
  EXPECT_FALSE(client.Ask("MUTEX_QX_MS_0001", {InstanceKind::kWho, {}}, 2000, &why));
  EXPECT_TRUE(why.other_build);
  EXPECT_EQ(why.text, said);

  test::LogCapture log;
  FileInstanceLock window(dir.path());
  EXPECT_EQ(window.Acquire("MUTEX_QX_MS_0001"), InstanceLock::Result::kOtherBuild);
  EXPECT_EQ(window.Holder(), said);
  EXPECT_TRUE(log.Contains("Instance lock held by a program of another build (" + said + ")"));
}

}  // namespace
}  // namespace nimbrel
