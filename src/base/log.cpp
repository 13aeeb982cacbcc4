/*
 * A process-wide log state (level, target, path, observer) lives in a function-local static.
 * InitLog fills it; g_pfnLog formats each call, hands the text to the observer whatever the level,
 * and then writes it to standard error or appends it to the file, as the target says. DebugPrint
 * and LogFilePrint ignore the target and write to one output directly. The hex dumps build lines
 * of byte cells and send each line through g_pfnLog. Level and target are atomics read without the
 * mutex; the mutex guards only the path and the observer.
 */
#include "base/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel {
namespace {

constexpr std::size_t kLineCapacity = 512;
// InitLog empties a level-2 log file larger than this many bytes.
constexpr std::uintmax_t kMaxLogSize = 512000;

// InitLog picks kNone for level 0, and kFile only for level 2 once the file could be opened; every
// other case is kDebugger.
enum class Target { kNone, kDebugger, kFile };

struct LogState {
  std::atomic<int> level{0};
  std::atomic<Target> target{Target::kNone};
  std::mutex mutex;  // guards path and observer
  std::filesystem::path path;
  LogObserver observer;
};

// The state is built on first use, so a log call made before InitLog finds level 0 and target
// kNone.
LogState& State() {
  static LogState state;
  return state;
}

// The observer runs under the mutex, so it must not log through g_pfnLog itself: that would lock
// the same non-recursive mutex again on the same thread.
void Notify(const std::string& text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.observer) s.observer(text);
}

// vsnprintf consumes a va_list, so the first try uses a copy and a 512-byte stack buffer. Only
// longer text formats a second time with args: for a 600-character text, n is 600, the string is
// sized 601 for the terminator, then cut to 600. A format error (negative n) gives empty text.
std::string FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[kLineCapacity];
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

void WriteDebugger(const std::string& text) {
  // "QX  " and the text, 511 characters at most.
  std::string line = "QX  " + text;
  // The prefixed line is cut to 511 characters, so 600 characters of text keep only their first
  // 507; no newline is added.
  if (line.size() > kLineCapacity - 1) line.resize(kLineCapacity - 1);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void WriteFile(const std::string& text) {
  std::filesystem::path path;
  {
    std::lock_guard lock(State().mutex);
    path = State().path;
  }
  // The stamp holds minutes, seconds and milliseconds only, led by a newline. At 14:05:07.250 it
  // is "\n05:07.250   ", so entries are separated by the newline written before each one.
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const std::time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "\n%02u:%02u.%03u   ", static_cast<unsigned>(local.tm_min),
                static_cast<unsigned>(local.tm_sec), static_cast<unsigned>(tv.tv_usec / 1000));
  // One write of the whole entry to a file opened for appending: entries of
  // different threads land whole, one after the other.
  const std::string entry = stamp + text;
  // The file is opened and closed for every entry, so a path changed by InitLog takes effect at
  // the next entry.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fputs("Open Log failed", stderr);
    std::fflush(stderr);
    return;
  }
  // write may be partial, so the loop goes on from where it stopped; EINTR retries, and any other
  // error or a zero-byte write drops the rest of the entry.
  std::size_t done = 0;
  while (done < entry.size()) {
    const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// A level of 0 writes nothing, whatever the target.
void Emit(Target target, const std::string& text) {
  if (State().level.load() == 0) return;
  if (target == Target::kFile) WriteFile(text);
  else if (target == Target::kDebugger) WriteDebugger(text);
}

// The observer gets the text before the level is checked, so a --verbose observer sees entries
// even at level 0.
void LogDispatch(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  Notify(text);
  Emit(State().target.load(), text);
}

}  // namespace

void (*const g_pfnLog)(const char* format, ...) = LogDispatch;

// The path is set under the mutex before the level and target change. Level 2 opens in append mode
// so that a missing file is created, and measures its size at the end. If that open fails, the
// target stays kDebugger.
void InitLog(int nDebug, const std::filesystem::path& desktop_dir) {
  LogState& s = State();
  {
    std::lock_guard lock(s.mutex);
    s.path = desktop_dir / "Log.txt";
  }
  s.level = nDebug;
  s.target = nDebug == 0 ? Target::kNone : Target::kDebugger;
  if (nDebug != 2) return;
  std::FILE* f = std::fopen(s.path.c_str(), "ab");
  if (!f) {
    WriteDebugger("Open Log failed");
    return;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  // ftell gives -1 on error; the size > 0 test keeps it from the unsigned comparison.
  if (size > 0 && static_cast<std::uintmax_t>(size) > kMaxLogSize) {
    if (std::FILE* t = std::fopen(s.path.c_str(), "wb")) std::fclose(t);
  }
  s.target = Target::kFile;
}

int LogLevel() { return State().level.load(); }

std::filesystem::path LogPath() {
  std::lock_guard lock(State().mutex);
  return State().path;
}

// DebugPrint and LogFilePrint skip the observer and the target: any non-zero level writes to
// standard error, or to the file, respectively.
void DebugPrint(const char* format, ...) {
  if (State().level.load() == 0) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  WriteDebugger(text);
}

void LogFilePrint(const char* format, ...) {
  if (State().level.load() == 0) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  WriteFile(text);
}

// With 5 bytes, 2 per line and prefix "rx", the lines are "rx 01 02 ", "rx 03 04 " and "rx 05 ".
// With bytes_per_line <= 0, a new line starts before a cell would pass 511 characters, and
// continuation lines have no prefix.
void HexDump(const void* data, std::size_t length, int bytes_per_line, const char* prefix) {
  if (State().level.load() == 0 || data == nullptr || length == 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const bool has_prefix = prefix != nullptr && prefix[0] != '\0';
  std::string line;
  auto start_line = [&](bool with_prefix) {
    line.clear();
    if (with_prefix && has_prefix) {
      line += prefix;
      line += ' ';
    }
  };
  start_line(true);
  char cell[4];
  std::size_t in_line = 0;
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
    if (bytes_per_line <= 0 && line.size() + 3 > kLineCapacity - 1) {
      g_pfnLog("%s", line.c_str());
      start_line(false);
    }
    line += cell;
    ++in_line;
    if (bytes_per_line > 0 && in_line == static_cast<std::size_t>(bytes_per_line)) {
      g_pfnLog("%s", line.c_str());
      in_line = 0;
      start_line(true);
      if (i + 1 == length) return;
    }
  }
  // For a positive bytes_per_line, only a partly filled last line is left to log; otherwise the
  // running line always is.
  if (in_line > 0 || bytes_per_line <= 0) g_pfnLog("%s", line.c_str());
}

void HexDumpGroup(const char* prefix, const void* data, std::size_t length, int bytes_per_line,
                  int group_size) {
  if (State().level.load() == 0 || data == nullptr || length == 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const bool has_prefix = prefix != nullptr && prefix[0] != '\0';
  // A zero or negative count means the whole length: one line, or a single group whose only
  // two-blank cell is the last byte.
  const std::size_t per_line = bytes_per_line > 0 ? static_cast<std::size_t>(bytes_per_line) : length;
  const std::size_t group = group_size > 0 ? static_cast<std::size_t>(group_size) : length;
  std::string line;
  auto start_line = [&] {
    line.clear();
    if (has_prefix) {
      line += prefix;
      line += ' ';
    }
  };
  start_line();
  std::size_t in_line = 0;
  char cell[8];
  for (std::size_t i = 0; i < length; ++i) {
    // With group_size 4, the bytes at index 3, 7, 11, … are followed by two blanks.
    const bool group_end = (i + 1) % group == 0;
    std::snprintf(cell, sizeof cell, group_end ? "%02x  " : "%02x ", bytes[i]);
    line += cell;
    ++in_line;
    // Once a line reaches 509 characters before it holds per_line cells, that line is logged and
    // the dump ends there, without the remaining bytes.
    if (line.size() >= 509 && in_line < per_line) {
      g_pfnLog("%s", line.c_str());
      return;
    }
    if (in_line == per_line) {
      g_pfnLog("%s", line.c_str());
      in_line = 0;
      if (i + 1 == length) return;
      start_line();
    }
  }
  if (in_line > 0) g_pfnLog("%s", line.c_str());
}

// The zero is searched for only within capacity. vsnprintf cuts to the space left and terminates:
// with capacity 8 holding "abc", appending "defgh" gives "abcdefg".
void StrAppendF(char* buffer, std::size_t capacity, const char* format, ...) {
  if (buffer == nullptr || capacity == 0) return;
  std::size_t used = 0;
  while (used < capacity && buffer[used] != '\0') ++used;
  if (used >= capacity || capacity - used <= 1) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer + used, capacity - used, format, args);
  va_end(args);
}

void SetLogObserver(LogObserver observer) {
  std::lock_guard lock(State().mutex);
  State().observer = std::move(observer);
}

}  // namespace nimbrel
