/*
 * Samples the live heap from mallinfo2, plus anonymous resident memory and the thread count from
 * /proc/self/status.
 */
#include "platform/process_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace nimbrel {

ProcessMemory ReadProcessMemory() {
  ProcessMemory m;
  const struct mallinfo2 info = ::mallinfo2();
  m.live_heap = info.uordblks + info.hblkhd;
  // "RssAnon:\t    3712 kB" and "Threads:\t7".
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    const auto value = [&line](std::string_view key) -> long long {
      // strtoll skips the whitespace after the key; text it cannot parse gives 0.
      return std::strtoll(line.c_str() + key.size(), nullptr, 10);
    };
    // The value is in kB: 3712 kB becomes 3,801,088 bytes.
    if (line.rfind("RssAnon:", 0) == 0) m.rss_anon = static_cast<std::size_t>(value("RssAnon:")) * 1024;
    if (line.rfind("Threads:", 0) == 0) m.threads = static_cast<int>(value("Threads:"));
  }
  return m;
}

}  // namespace nimbrel
