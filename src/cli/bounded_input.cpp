/*
 * Reads user-supplied text in 16 KiB chunks, checking each character against the line bounds and
 * each chunk against the byte bound. It returns either the whole text or the first bound passed,
 * as an error. ReadBoundedFile only picks the stream and names it.
 */
#include "cli/bounded_input.h"

#include <fstream>
#include <iostream>

namespace nimbrel::cli {

BoundedText ReadBounded(std::istream& in, const InputBounds& bounds, std::string_view what) {
  BoundedText r;
  std::string text;
  std::size_t lines = 0;
  std::size_t line_length = 0;
  char chunk[16384];
  for (;;) {
    in.read(chunk, sizeof chunk);
    const auto n = static_cast<std::size_t>(in.gcount());
    // A short read at the end of input sets failbit, but gcount still gives its bytes; only a read
    // that yields nothing ends the loop.
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        ++lines;
        line_length = 0;
      } else if (++line_length > bounds.max_line) {
        r.error = "line " + std::to_string(lines + 1) + " of " + std::string(what) + " is longer than " +
                  std::to_string(bounds.max_line) + " characters";
        return r;
      }
      // Only a character after the last allowed newline is refused, so exactly max_lines lines,
      // each ending in a newline, still pass.
      if (lines >= bounds.max_lines && chunk[i] != '\n') {
        r.error = std::string(what) + " has more than " + std::to_string(bounds.max_lines) + " lines";
        return r;
      }
    }
    // Checked once per chunk after all its characters were scanned, so a line-length or line-count
    // error in the same chunk is reported before this one.
    if (text.size() + n > bounds.max_bytes) {
      r.error = std::string(what) + " is longer than " + std::to_string(bounds.max_bytes) + " bytes";
      return r;
    }
    text.append(chunk, n);
  }
  if (in.bad()) {
    r.error = std::string(what) + " could not be read";
    return r;
  }
  r.text = std::move(text);
  return r;
}

BoundedText ReadBoundedFile(const std::string& path, const InputBounds& bounds) {
  if (path == "-") return ReadBounded(std::cin, bounds, "standard input");
  std::ifstream in(path, std::ios::binary);
  if (!in) return BoundedText{std::nullopt, "cannot read " + path};
  return ReadBounded(in, bounds, path);
}

}  // namespace nimbrel::cli
