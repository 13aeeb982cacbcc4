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

#include "app/log.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// How long either side waits for the other on the socket. A running
// instance answers at once; this only bounds a hung or foreign peer.
constexpr int kPeerTimeoutMs = 1000;
constexpr char kShowRequest[] = "SHOW\n";

bool FillAddress(const fs::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

// One line (without its line break) read within the timeout.
std::string ReadLine(int fd, int timeout_ms) {
  std::string line;
  char c;
  while (line.size() < 64) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) break;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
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

FileInstanceLock::FileInstanceLock(fs::path runtime_dir) : dir_(std::move(runtime_dir)) {
  if (dir_.empty()) dir_ = DefaultRuntimeDir();
}

FileInstanceLock::~FileInstanceLock() { Release(); }

void FileInstanceLock::SetShowRequestHandler(std::function<void()> handler) {
  std::lock_guard lock(handler_mutex_);
  handler_ = std::move(handler);
}

InstanceLock::Result FileInstanceLock::Acquire(const std::string& name) {
  if (Held()) return Result::kAcquired;
  other_pid_ = 0;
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
  const fs::path socket_path = dir_ / (name + ".sock");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) {
      g_pfnLog("Instance lock, flock err=%d", err);
      return Result::kFailed;
    }
    other_pid_ = AskToShow(socket_path);
    return Result::kAlreadyRunning;
  }
  lock_fd_ = fd;
  // The file names the holder, for people looking at the folder.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
    g_pfnLog("Instance lock, write err=%d", errno);
  }
  if (!StartListening(socket_path)) g_pfnLog("Instance lock, listen err=%d", errno);
  return Result::kAcquired;
}

long FileInstanceLock::AskToShow(const fs::path& socket_path) {
  sockaddr_un addr;
  if (!FillAddress(socket_path, addr)) return 0;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  long pid = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    WriteAll(fd, kShowRequest);
    const std::string reply = ReadLine(fd, kPeerTimeoutMs);
    if (reply.rfind("OK ", 0) == 0) pid = std::strtol(reply.c_str() + 3, nullptr, 10);
  }
  ::close(fd);
  return pid;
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
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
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

void FileInstanceLock::Listen() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        Serve(client);
        ::close(client);
      }
    }
  }
}

void FileInstanceLock::Serve(int client_fd) {
  if (ReadLine(client_fd, kPeerTimeoutMs) != "SHOW") return;
  std::function<void()> handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = handler_;
  }
  if (handler) handler();
  WriteAll(client_fd, "OK " + std::to_string(::getpid()) + "\n");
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
