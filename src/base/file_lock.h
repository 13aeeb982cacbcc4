// An exclusive advisory lock on a file, held by one open file description
// (flock), so that it is released by the kernel when its holder ends in any
// way, kill -9 included. Two FileLock objects exclude each other also inside
// one process; the same thread must not take a second one on the same file.
//
// The holder writes who it is into the file ("pid 1234 nimbrelctl dpi set"),
// so that a waiter that gives up can say who holds the lock.
//
//   FileLock lock;
//   if (const int err = lock.Acquire(path, std::chrono::seconds(10), "pid 7 nimbrel"); err != 0)
//     ... err == ETIMEDOUT: lock.OtherHolder() says who has it ...
//   ... read, change, write ...
//   // released when lock goes (or by Release())
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace nimbrel {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock, creating the file when missing, waiting at most `wait`.
  // 0 when held; ETIMEDOUT when another holder kept it all that time (see
  // OtherHolder); another errno when the file cannot be opened or locked.
  int Acquire(const std::filesystem::path& path, std::chrono::milliseconds wait, std::string_view holder);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // After a timeout: what the holder wrote into the file (printable
  // characters only), or empty when it wrote nothing yet.
  const std::string& OtherHolder() const { return other_; }

 private:
  int fd_ = -1;
  std::string other_;
};

// "pid <pid> <program and words>": the holder text of this process, from the
// words given (the command line of a command, the window's name).
std::string HolderText(std::string_view words);

}  // namespace nimbrel
