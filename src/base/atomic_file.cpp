/*
 * Implements the AtomicFile steps with POSIX calls: Open creates a uniquely named temporary beside
 * the target with mkstemp, Write loops until every byte is on the descriptor, and Commit sets
 * ordinary permissions, syncs, closes and renames over the target. fd_ is the one marker of an
 * open temporary: Abandon, and through it the destructor and move assignment, acts only while fd_
 * is set, and Commit clears fd_ before renaming, so a committed or moved-from object never removes
 * anything. RemoveStaleTemporaries finds leftovers by the same name prefix.
 */
#include "base/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// For the target "/a/b.ini" the prefix is ".b.ini.", so its temporaries are hidden names tied to
// that one target.
std::string TemporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), target_(std::move(other.target_)), temp_(std::move(other.temp_)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
  }
  return *this;
}

void AtomicFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
}

int AtomicFile::Open(const fs::path& target) {
  Abandon();
  target_ = target;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // mkstemp rewrites the trailing XXXXXX in place in the writable buffer of temp_, so afterwards
  // temp_ holds the real name that Abandon and Commit unlink or rename.
  temp_ = (folder / (TemporaryPrefix(target) + "XXXXXX")).string();
  fd_ = ::mkstemp(temp_.data());
  return fd_ < 0 ? errno : 0;
}

int AtomicFile::Write(std::span<const std::uint8_t> data) {
  if (fd_ < 0) return EBADF;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that moves no bytes would loop forever here, so it is reported as EIO.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int RemoveStaleTemporaries(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(target);
  // mkstemp replaces exactly these six characters.
  constexpr std::size_t kUnique = 6;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names of exactly prefix plus six characters match, so the target "b.ini" itself and a
    // name like ".b.ini.bak" are left alone.
    if (name.size() != prefix.size() + kUnique || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

int AtomicFile::Commit() {
  if (fd_ < 0) return EBADF;
  int err = 0;
  // mkstemp makes the file private to the user; stored files are ordinary.
  if (::fchmod(fd_, 0644) != 0) err = errno;
  if (err == 0 && ::fsync(fd_) != 0) err = errno;
  // fd_ is cleared before the rename, so the destructor's Abandon cannot unlink the committed file
  // afterwards.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(temp_.c_str());
  return err;
}

}  // namespace nimbrel
