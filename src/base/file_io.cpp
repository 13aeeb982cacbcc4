/*
 * Builds whole-file helpers on POSIX calls and AtomicFile. ReadWholeFile sizes one buffer from
 * fstat and reads until it is full, WriteFileAtomic runs Open, Write and Commit and stops at the
 * first errno, KeepDamagedFile tries timestamped names beside a file, and ResolveNoCase falls back
 * to a case-insensitive match in the same folder.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/atomic_file.h"
#include "base/utf.h"

namespace nimbrel {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::uintmax_t max_size) {
  // Opened without blocking and checked on the open descriptor: a FIFO or
  // a device put in a stored file's place is refused, never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // Closes the descriptor on every return, including each early nullopt.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > max_size) return std::nullopt;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // an error, or the file shrank while read
    done += static_cast<std::size_t>(n);
  }
  return data;
}

int WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> data) {
  AtomicFile file;
  // On a failed Open or Write the AtomicFile destructor removes the temporary; the target keeps
  // its old content.
  if (const int err = file.Open(path)) return err;
  if (const int err = file.Write(data)) return err;
  return file.Commit();
}

int WriteFileAtomic(const fs::path& path, const std::string& text) {
  return WriteFileAtomic(path, std::span<const std::uint8_t>(
                                   reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

KeptFile KeepDamagedFile(const fs::path& path, bool move) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path.filename().string() + ".damaged-" + stamp;
  // Up to 999 names are tried: n 1 is the bare base, n 2 appends "-2", and so on. Only EEXIST
  // moves on to the next name; any other error stops at once, and EEXIST is returned when all are
  // taken.
  for (int n = 1; n < 1000; ++n) {
    const fs::path kept = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    // Both calls refuse a name that exists, so no earlier copy is ever lost.
    const int rc = move ? ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE)
                        : ::link(path.c_str(), kept.c_str());
    // On success the returned path is the new name and error stays 0.
    if (rc == 0) return {kept, 0};
    if (errno != EEXIST) return {{}, errno};
  }
  return {{}, EEXIST};
}

fs::path ResolveNoCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The first entry equal ignoring case wins; directory order is unspecified, so with two such
    // names either may be returned. With no match the path comes back unchanged.
    if (EqualsNoCase(it->path().filename().string(), wanted)) return it->path();
  }
  return path;
}

}  // namespace nimbrel
