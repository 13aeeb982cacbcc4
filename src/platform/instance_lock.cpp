#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/log.h"
#include "platform/instance_protocol.h"
#include "platform/queued_replies.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// How long either side waits for the other's request or short answer. A
// running instance answers at once; this only bounds a hung or foreign peer.
constexpr int kPeerTimeoutMs = 2000;
// How long a holder that does not answer is asked again.
constexpr int kAnswerWaitMs = 1000;

bool FillAddress(const fs::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

InstanceMessage Refusal(InstanceKind kind, std::string reason) { return InstanceMessage{kind, {std::move(reason)}}; }

// What a request asks, for the log: the command and its sub-command of a
// kRun, else the kind.
std::string Operation(const InstanceMessage& request) {
  if (const auto run = DecodeRunRequest(request)) {
    std::string words = "Command of nimbrelctl " + run->argv.front();
    if (run->argv.size() > 1 && run->argv[1].rfind("-", 0) != 0) words += " " + run->argv[1];
    return words;
  }
  return "Instance request " + std::to_string(static_cast<unsigned>(request.kind));
}

}  // namespace

fs::path FileInstanceLock::DefaultRuntimeDir() {
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && fs::path(x).is_absolute()) {
    std::error_code ec;
    if (fs::is_directory(x, ec)) return x;
  }
  // /tmp is shared by every user: a private folder keeps other users from
  // planting a lock or a socket under our names.
  const fs::path dir = fs::path("/tmp") / ("nimbrel-" + std::to_string(::getuid()));
  ::mkdir(dir.c_str(), 0700);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 0077) == 0) {
    return dir;
  }
  return {};
}

FileInstanceLock::FileInstanceLock(fs::path runtime_dir, std::string role, std::string what)
    : dir_(std::move(runtime_dir)), role_(std::move(role)), what_(std::move(what)) {
  if (dir_.empty()) dir_ = DefaultRuntimeDir();
}

FileInstanceLock::~FileInstanceLock() { Release(); }

void FileInstanceLock::SetShowRequestHandler(std::function<void()> handler) {
  std::lock_guard lock(show_mutex_);
  show_handler_ = std::move(handler);
}

void FileInstanceLock::SetRequestHandler(RequestHandler handler) {
  std::unique_lock lock(request_mutex_);
  request_handler_ = std::move(handler);
}

InstanceLock::Result FileInstanceLock::TryAcquire(const std::string& name) {
  if (Held()) return Result::kAcquired;
  other_pid_ = 0;
  holder_.clear();
  if (dir_.empty()) {
    g_pfnLog("Instance lock, no private runtime folder");
    return Result::kFailed;
  }
  const fs::path lock_path = dir_ / (name + ".lock");
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    g_pfnLog("Instance lock, open %s err=%d", lock_path.c_str(), errno);
    return Result::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) {
      g_pfnLog("Instance lock, flock err=%d", err);
      return Result::kFailed;
    }
    return Result::kAlreadyRunning;
  }
  lock_fd_ = fd;
  // The file names the holder, for people looking at the folder.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
    g_pfnLog("Instance lock, write err=%d", errno);
  }
  if (!StartListening(SocketPath(name))) g_pfnLog("Instance lock, listen err=%d", errno);
  return Result::kAcquired;
}

InstanceLock::Result FileInstanceLock::Acquire(const std::string& name) {
  const auto now = std::chrono::steady_clock::now();
  const auto deadline = now + command_wait_;
  // A holder that has only just taken the lock listens a moment later, and
  // one that has just let it go no longer does: both are tried again.
  const auto answer_deadline = now + std::chrono::milliseconds(kAnswerWaitMs);
  bool logged = false;
  for (;;) {
    const Result r = TryAcquire(name);
    if (r != Result::kAlreadyRunning) return r;
    AskFailure why;
    const auto who = Ask(name, InstanceMessage{InstanceKind::kWho, {}}, kPeerTimeoutMs, &why);
    if (!who && why.other_build) {
      // It cannot be asked to show its window either.
      g_pfnLog("Instance lock held by a program of another build (%s)", why.text.c_str());
      holder_ = why.text;
      return Result::kOtherBuild;
    }
    if (!who && std::chrono::steady_clock::now() < answer_deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    const bool command = who && who->kind == InstanceKind::kOk && who->fields.size() == 3 &&
                         who->fields[0] == "command";
    if (!command) break;
    // A command of the command line holds the lock for its length only.
    holder_ = who->fields[2] + " (pid " + who->fields[1] + ")";
    if (!logged) g_pfnLog("Instance lock held by %s: waiting", holder_.c_str());
    logged = true;
    if (std::chrono::steady_clock::now() >= deadline) return Result::kBusy;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto reply = Ask(name, InstanceMessage{InstanceKind::kShow, {}}, kPeerTimeoutMs);
  if (reply && reply->kind == InstanceKind::kOk && reply->fields.size() == 1)
    other_pid_ = std::strtol(reply->fields[0].c_str(), nullptr, 10);
  return Result::kAlreadyRunning;
}

std::optional<InstanceMessage> FileInstanceLock::Ask(const std::string& name, const InstanceMessage& request,
                                                     int timeout_ms, AskFailure* why,
                                                     const ChunkHandler& on_chunk) const {
  auto fail = [why](std::string text, bool other_build = false) -> std::optional<InstanceMessage> {
    if (why) *why = AskFailure{std::move(text), other_build};
    return std::nullopt;
  };
  sockaddr_un addr;
  if (!FillAddress(SocketPath(name), addr)) return fail("the socket path is too long");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return fail(std::string("connect: ") + std::strerror(errno));
  // The socket is in a private folder, but a holder of another user is
  // never told anything either.
  if (const auto uid = PeerUid(fd); !uid || *uid != ::getuid()) return fail("the socket belongs to another user");
  if (!WriteInstanceMessage(fd, request, kPeerTimeoutMs)) return fail("the request could not be sent");
  for (;;) {
    InstanceMessage reply;
    std::uint16_t version = 0;
    const InstanceReadStatus s = ReadInstanceMessage(fd, kMaxReplyPayload, timeout_ms, reply, &version);
    if (s == InstanceReadStatus::kVersion) {
      return fail("it speaks instance protocol version " + std::to_string(version) + ", this program version " +
                      std::to_string(kInstanceProtocolVersion),
                  true);
    }
    if (s != InstanceReadStatus::kOk) return fail(std::string("the answer was ") + InstanceReadStatusName(s));
    if (reply.kind != InstanceKind::kChunk) return reply;
    if (!on_chunk) return fail("the answer came out of turn");
    if (!on_chunk(reply)) return fail("a piece of the answer was malformed");
  }
}

bool FileInstanceLock::StartListening(const fs::path& socket_path) {
  sockaddr_un addr;
  if (!FillAddress(socket_path, addr)) {
    errno = ENAMETOOLONG;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // We hold the lock, so a socket file left here is from an instance that
  // ended without cleaning up.
  ::unlink(socket_path.c_str());
  // Only this user may connect, whatever the folder's mode (the folder is
  // private too, so nobody else reaches the socket before the change; the
  // umask is not touched, other threads may be making files).
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(socket_path.c_str(), 0600) != 0 ||
      ::listen(fd, 8) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  const int stop = ::eventfd(0, EFD_CLOEXEC);
  if (stop < 0) {
    ::close(fd);
    ::unlink(socket_path.c_str());
    return false;
  }
  listen_fd_ = fd;
  stop_fd_ = stop;
  socket_path_ = socket_path;
  listener_ = std::thread([this] { Listen(); });
  return true;
}

void FileInstanceLock::ReapConnections(bool all) {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (all || it->done->load()) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void FileInstanceLock::Listen() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ReapConnections(false);
    if (connections_.size() >= kMaxConnections) {
      g_pfnLog("Instance socket: %zu connections served already, one refused", connections_.size());
      ::close(client);
      continue;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    connections_.push_back({std::thread([this, client, done] {
                              Serve(client);
                              ::close(client);
                              done->store(true);
                            }),
                            done});
  }
  ReapConnections(true);
}

void FileInstanceLock::Serve(int client_fd) {
  const auto uid = PeerUid(client_fd);
  if (!uid || *uid != ::getuid()) {
    g_pfnLog("Instance socket: request of user %ld refused", uid ? static_cast<long>(*uid) : -1L);
    return;
  }
  InstanceMessage request;
  const InstanceReadStatus s = ReadInstanceMessage(client_fd, kMaxRequestPayload, kPeerTimeoutMs, request);
  if (s != InstanceReadStatus::kOk) {
    g_pfnLog("Instance socket: request %s", InstanceReadStatusName(s));
    // A peer that speaks the protocol learns why; anything else is closed.
    if (s == InstanceReadStatus::kTooLarge || s == InstanceReadStatus::kVersion ||
        s == InstanceReadStatus::kMalformed) {
      const std::string reason = std::string("request ") + InstanceReadStatusName(s) + " (protocol version " +
                                 std::to_string(kInstanceProtocolVersion) + ")";
      WriteInstanceMessage(client_fd, Refusal(InstanceKind::kRefused, reason), kPeerTimeoutMs);
    }
    return;
  }
  // A command's output goes ahead of its reply as the command writes it,
  // each piece bounded by kMaxReplyPayload; a peer that takes none of it
  // for this long is taken to be gone.
  QueuedReplies replies(client_fd, kPeerTimeoutMs * 5, Operation(request));
  InstanceMessage reply = Answer(request, [&replies](InstanceMessage m) { replies.Send(std::move(m)); });
  replies.Finish(std::move(reply));
}

InstanceMessage FileInstanceLock::Answer(const InstanceMessage& request, const ReplySink& send) {
  const std::string pid = std::to_string(::getpid());
  switch (request.kind) {
    case InstanceKind::kShow: {
      std::function<void()> handler;
      {
        std::lock_guard lock(show_mutex_);
        handler = show_handler_;
      }
      if (handler) handler();
      return InstanceMessage{InstanceKind::kOk, {pid}};
    }
    case InstanceKind::kWho:
      return InstanceMessage{InstanceKind::kOk, {role_, pid, what_}};
    case InstanceKind::kStatus:
    case InstanceKind::kRun: {
      std::shared_lock lock(request_mutex_);
      if (!request_handler_) {
        return Refusal(InstanceKind::kBusy, role_ == "window" ? "the window is still starting"
                                                              : what_ + " (pid " + pid + ") is running");
      }
      return request_handler_(request, send);
    }
    default:
      return Refusal(InstanceKind::kRefused, "not a request");
  }
}

void FileInstanceLock::Release() {
  if (listener_.joinable()) {
    const std::uint64_t one = 1;
    // Writing to an eventfd only fails when its counter would overflow.
    [[maybe_unused]] const ssize_t n = ::write(stop_fd_, &one, sizeof one);
    listener_.join();
  }
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
    listen_fd_ = -1;
  }
  if (stop_fd_ >= 0) {
    ::close(stop_fd_);
    stop_fd_ = -1;
  }
  // The lock file stays: removing it would let a start that opened the old
  // file and one that creates a new file both win.
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}

}  // namespace nimbrel
