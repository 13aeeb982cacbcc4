// What the process holds right now, for soak runs and memory tests: the
// allocator's live heap, the anonymous resident memory and the thread count.
// A process that runs for weeks must keep all three flat once it is warm.
#pragma once

#include <cstddef>

namespace nimbrel {

struct ProcessMemory {
  // Bytes handed out by malloc and not yet freed (small blocks and mmapped
  // ones), from mallinfo2.
  std::size_t live_heap = 0;
  // RssAnon of /proc/self/status in bytes; 0 when it cannot be read.
  std::size_t rss_anon = 0;
  // Threads of /proc/self/status; 0 when it cannot be read.
  int threads = 0;
};

ProcessMemory ReadProcessMemory();

}  // namespace nimbrel
