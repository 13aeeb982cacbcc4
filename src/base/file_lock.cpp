#include "base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace nimbrel {

namespace {

// How often a waiter tries again: short against a command's run time, long
// enough to cost nothing while waiting.
constexpr auto kRetry = std::chrono::milliseconds(10);
constexpr std::size_t kMaxHolderText = 200;

std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (out.size() >= kMaxHolderText) break;
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7F ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string ReadHolder(int fd) {
  char buf[kMaxHolderText];
  const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  return n > 0 ? Printable(std::string_view(buf, static_cast<std::size_t>(n))) : std::string();
}

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)), other_(std::move(other.other_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    other_ = std::move(other.other_);
  }
  return *this;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  // Closing the only descriptor of the open file releases the lock.
  ::close(std::exchange(fd_, -1));
}

int FileLock::Acquire(const std::filesystem::path& path, std::chrono::milliseconds wait, std::string_view holder) {
  Release();
  other_.clear();
  // Not a link, not a FIFO: a lock file that is anything but a plain file
  // of ours is refused rather than followed or waited on.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return errno;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) {
      ::close(fd);
      return err;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      other_ = ReadHolder(fd);
      ::close(fd);
      return ETIMEDOUT;
    }
    std::this_thread::sleep_for(kRetry);
  }
  fd_ = fd;
  const std::string text = Printable(holder) + "\n";
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd_, text.data(), text.size(), 0);
  }
  return 0;
}

std::string HolderText(std::string_view words) {
  return "pid " + std::to_string(::getpid()) + (words.empty() ? "" : " ") + std::string(words);
}

}  // namespace nimbrel
