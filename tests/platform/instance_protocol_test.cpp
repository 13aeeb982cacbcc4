/*
 * Checks the messages that instances trade and the lock's socket that carries them. A message is a
 * 12-byte header, with magic, version, kind and payload length little-endian at offsets 0, 4, 6
 * and 8. The payload follows: a 32-bit field count, then fields each led by a 32-bit length.
 * ReadInstanceMessage turns socket bytes into a message or a status, and the run request and reply
 * codecs sit on top of messages. The last tests drive FileInstanceLock's socket from a client,
 * from raw bytes, from another user and from a waiting window.
 */
#include "platform/instance_protocol.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/instance_lock.h"
#include "support/instance_wire.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::SocketPair;

// Builds a header by hand, so the cases below can state values that EncodeInstanceMessage would
// not write.
std::vector<std::uint8_t> Header(std::uint32_t magic, std::uint16_t version, std::uint16_t kind,
                                 std::uint32_t length) {
  std::vector<std::uint8_t> h(kInstanceHeaderSize);
  PutLe32(&h[0], magic);
  PutLe16(&h[4], version);
  PutLe16(&h[6], kind);
  PutLe32(&h[8], length);
  return h;
}

TEST(InstanceProtocol, MessageRoundTripsWithExactBytes) {
  // The third field holds a NUL between two letters; built with an explicit length of 3 so the NUL
  // is kept, it shows fields are delimited by their length, not by a terminator.
  const InstanceMessage m{InstanceKind::kRun, {"dpi", "", std::string("a\0b", 3)}};
  const auto bytes = EncodeInstanceMessage(m);
  // Header, count, then 4+3, 4+0, 4+3.
  ASSERT_EQ(bytes.size(), 12u + 4 + 7 + 4 + 7);
  // Magic as four letters, version 2 and kind 4 low byte first, and a payload length of 22: the
  // 4-byte count plus 7, 4 and 7.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
            (std::vector<std::uint8_t>{'N', 'B', 'R', 'L', 2, 0, 4, 0, 22, 0, 0, 0}));
  SocketPair s;
  s.Send(bytes);
  InstanceMessage got;
  ASSERT_EQ(ReadInstanceMessage(s.fd[1], kMaxRequestPayload, 1000, got), InstanceReadStatus::kOk);
  EXPECT_EQ(got.kind, InstanceKind::kRun);
  EXPECT_EQ(got.fields, m.fields);
}

// Several cases send a header and no payload; that they yield kMalformed, kVersion or kTooLarge
// rather than kClosed shows the reader judges magic, version and length from the header before it
// reads or allocates a payload.
TEST(InstanceProtocol, MalformedAndOversizeMessagesAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    InstanceReadStatus want;
  };
  // Sets the header's length to the payload's exact size, so only the payload's contents can be at
  // fault.
  auto with_payload = [](std::vector<std::uint8_t> payload, std::uint16_t kind = 4) {
    auto h = Header(kInstanceMagic, kInstanceProtocolVersion, kind, static_cast<std::uint32_t>(payload.size()));
    h.insert(h.end(), payload.begin(), payload.end());
    return h;
  };
  const std::vector<Case> cases = {
      {"wrong magic", Header(0x50545448, kInstanceProtocolVersion, 4, 4), InstanceReadStatus::kMalformed},
      {"older version", Header(kInstanceMagic, kInstanceProtocolVersion - 1, 4, 4), InstanceReadStatus::kVersion},
      {"newer version", Header(kInstanceMagic, kInstanceProtocolVersion + 1, 4, 4), InstanceReadStatus::kVersion},
      {"unknown kind", with_payload({0, 0, 0, 0}, 0x7777), InstanceReadStatus::kMalformed},
      {"payload over the bound", Header(kInstanceMagic, kInstanceProtocolVersion, 4, kMaxRequestPayload + 1), InstanceReadStatus::kTooLarge},
      {"4 GiB length", Header(kInstanceMagic, kInstanceProtocolVersion, 4, 0xFFFFFFFF), InstanceReadStatus::kTooLarge},
      {"count past the payload", with_payload({200, 0, 0, 0}), InstanceReadStatus::kMalformed},
      {"field length past the end", with_payload({1, 0, 0, 0, 9, 0, 0, 0, 'a'}), InstanceReadStatus::kMalformed},
      {"bytes left over", with_payload({0, 0, 0, 0, 'x'}), InstanceReadStatus::kMalformed},
      {"no count", with_payload({}), InstanceReadStatus::kMalformed},
      {"header cut short", {'N', 'B', 'R'}, InstanceReadStatus::kClosed},
      {"payload cut short", Header(kInstanceMagic, kInstanceProtocolVersion, 4, 100), InstanceReadStatus::kClosed},
  };
  // The two cut-short cases expect kClosed: input that ends before the header or the declared
  // payload is complete is reported as a closed peer, not as malformed.
  for (const Case& c : cases) {
    InstanceMessage got;
    EXPECT_EQ(test::ReadSent(c.bytes, kMaxRequestPayload, got), c.want) << c.name;
  }
}

TEST(InstanceProtocol, SilentPeerTimesOut) {
  SocketPair s;
  s.Send({'N', 'B'});  // and then nothing, connection kept open
  InstanceMessage got;
  // With the connection still open the reader cannot tell the message has ended, so it stops at
  // its time limit and reports kTimeout instead of kClosed.
  EXPECT_EQ(ReadInstanceMessage(s.fd[1], kMaxRequestPayload, 100, got), InstanceReadStatus::kTimeout);
}

TEST(InstanceProtocol, RunRequestAndReplyKeepEveryArgument) {
  // Fields in order: product_dir, data_dir, the simulate and json flags, then argv, whose empty
  // last word must survive the round trip.
  const RunRequest r{"/data", "/home/x/Nimbrel", true, false, {"profile", "add", "two words", ""}};
  const auto back = DecodeRunRequest(EncodeRunRequest(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->product_dir, "/data");
  EXPECT_EQ(back->data_dir, "/home/x/Nimbrel");
  EXPECT_TRUE(back->simulate);
  EXPECT_FALSE(back->json);
  EXPECT_EQ(back->argv, r.argv);
  // No command word, or flags that are not 0/1: not a request.
  EXPECT_FALSE(DecodeRunRequest(InstanceMessage{InstanceKind::kRun, {"/d", "/u", "1", "0"}}));
  EXPECT_FALSE(DecodeRunRequest(InstanceMessage{InstanceKind::kRun, {"/d", "/u", "yes", "0", "dpi"}}));

  const auto reply = DecodeRunReply(EncodeRunReply({2, "out\n", "err\n"}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->exit_code, 2);
  EXPECT_EQ(reply->out, "out\n");
  // Exit codes of -1 and 99999 are both refused, so a decoded code lies within a bounded
  // non-negative range.
  EXPECT_FALSE(DecodeRunReply(InstanceMessage{InstanceKind::kDone, {"-1", "", ""}}));
  EXPECT_FALSE(DecodeRunReply(InstanceMessage{InstanceKind::kDone, {"99999", "", ""}}));
}

// The lock's socket, end to end: who holds it, requests answered by the
// handler, a request that breaks the rules answered with a refusal, and the
// socket's mode.
TEST(InstanceProtocol, LockServesRequestsAndRefusesBrokenOnes) {
  test::TempDir dir;
  FileInstanceLock window(dir.path());
  ASSERT_EQ(window.Acquire("MUTEX_QX_COMBOVesk"), InstanceLock::Result::kAcquired);
  struct stat st{};
  ASSERT_EQ(::stat((dir / "MUTEX_QX_COMBOVesk.sock").c_str(), &st), 0);
  // Only the owner may read or write the socket.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The three-argument form names a role and a description; Ask connects to the holder's socket
  // without acquiring, and the holder answers kWho with its role, here the two-argument default of
  // window, and its process id.
  FileInstanceLock client(dir.path(), "command", "nimbrelctl test");
  auto who = client.Ask("MUTEX_QX_COMBOVesk", {InstanceKind::kWho, {}}, 1000);
  ASSERT_TRUE(who);
  EXPECT_EQ(who->fields.at(0), "window");
  EXPECT_EQ(who->fields.at(1), std::to_string(::getpid()));

  // No handler yet: the window is starting.
  auto busy = client.Ask("MUTEX_QX_COMBOVesk", {InstanceKind::kStatus, {}}, 1000);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->kind, InstanceKind::kBusy);

  // Returning the request's field count lets the test check what arrived: 4 fixed fields plus the
  // 2 argv words make 6.
  window.SetRequestHandler([](const InstanceMessage& m, const InstanceLock::ReplySink&) {
    return InstanceMessage{InstanceKind::kDone, {"0", std::to_string(m.fields.size()), ""}};
  });
  auto done = client.Ask("MUTEX_QX_COMBOVesk", EncodeRunRequest({"/d", "/u", false, false, {"dpi", "set"}}), 1000);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->kind, InstanceKind::kDone);
  EXPECT_EQ(done->fields.at(1), "6");

  // Raw bytes: an oversize request is answered with a refusal, not read.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir / "MUTEX_QX_COMBOVesk.sock").c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The header claims 1 << 30 payload bytes, far over kMaxRequestPayload, and none follow, so the
  // refusal must come from the header alone.
  const auto h = Header(kInstanceMagic, kInstanceProtocolVersion, 4, 1u << 30);
  ASSERT_EQ(::send(fd, h.data(), h.size(), 0), static_cast<ssize_t>(h.size()));
  InstanceMessage refusal;
  ASSERT_EQ(ReadInstanceMessage(fd, kMaxReplyPayload, 2000, refusal), InstanceReadStatus::kOk);
  EXPECT_EQ(refusal.kind, InstanceKind::kRefused);
  ::close(fd);
  window.SetRequestHandler(nullptr);
}

// Another user who reaches the socket (its folder and mode opened here on
// purpose) is not served: the connection closes without an answer. Needs
// root, to become that other user in a child process.
TEST(InstanceProtocol, AnotherUserIsNotServed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  test::TempDir dir;
  FileInstanceLock window(dir.path());
  ASSERT_EQ(window.Acquire("MUTEX_QX_COMBOVesk"), InstanceLock::Result::kAcquired);
  const std::string socket_path = (dir / "MUTEX_QX_COMBOVesk.sock").string();
  // 0711 lets other users pass through the folder without listing it, and 0666 lets them connect,
  // since connecting to a Unix socket needs write permission on it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(socket_path.c_str(), 0666), 0);
  const auto request = EncodeInstanceMessage({InstanceKind::kWho, {}});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The group is changed before the user, since once the user id is dropped setgid is no longer
  // allowed.
  if (child == 0) {
    // Only system calls from here: the parent has threads.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    // The send below uses MSG_NOSIGNAL so that writing to a socket the server already closed fails
    // with an error instead of raising SIGPIPE, which would kill the child and fail the test.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
    // The server may have closed before the request is even sent.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) ::_exit(0);
    char byte;
    ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1);  // closed, nothing said
  }
  // Exit status 0 means the connection ended without a byte; 1 means an answer came, 3 that the
  // user could not be switched, 4 that the connection was refused.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A command of the command line holds the lock: a window start waits for
// it (bounded), and learns who it was when the wait ran out.
TEST(InstanceProtocol, WindowStartWaitsForACommandThenSaysWho) {
  test::TempDir dir;
  {
    FileInstanceLock command(dir.path(), "command", "nimbrelctl dpi set");
    // TryAcquire takes the free lock without waiting.
    ASSERT_EQ(command.TryAcquire("MUTEX_QX_MS_0001"), InstanceLock::Result::kAcquired);
    FileInstanceLock window(dir.path());
    // The window waits at most 300 ms for the command to finish, then gives up with kBusy and
    // keeps the holder's description and process id.
    window.SetCommandWait(std::chrono::milliseconds(300));
    EXPECT_EQ(window.Acquire("MUTEX_QX_MS_0001"), InstanceLock::Result::kBusy);
    EXPECT_EQ(window.Holder(), "nimbrelctl dpi set (pid " + std::to_string(::getpid()) + ")");
    EXPECT_FALSE(window.Held());
  }
  FileInstanceLock command(dir.path(), "command", "nimbrelctl apply");
  ASSERT_EQ(command.TryAcquire("MUTEX_QX_MS_0001"), InstanceLock::Result::kAcquired);
  // Releases the command's lock after 200 ms on another thread, while the main thread is inside
  // the window's Acquire, which must wait for it and then succeed.
  std::thread end([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    command.Release();
  });
  FileInstanceLock window(dir.path());
  EXPECT_EQ(window.Acquire("MUTEX_QX_MS_0001"), InstanceLock::Result::kAcquired);
  end.join();
}

}  // namespace
}  // namespace nimbrel
