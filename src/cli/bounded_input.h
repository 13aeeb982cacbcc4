// Text that the user hands a command (a file, standard input), read with a
// bound on its bytes, its lines and each line's length, so that an endless
// or binary source (/dev/zero, `yes`, /dev/urandom) ends the command with a
// reason instead of exhausting memory.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel::cli {

struct InputBounds {
  std::size_t max_bytes = 1 << 20;
  std::size_t max_lines = 10000;
  std::size_t max_line = 4096;  // characters of one line
};

struct BoundedText {
  std::optional<std::string> text;
  std::string error;  // why there is no text: "<what> has more than 10000 lines"
};

// Everything of in, or the first bound it passes. what names the source in
// the error ("the macro file x.txt").
BoundedText ReadBounded(std::istream& in, const InputBounds& bounds, std::string_view what);
// The file, or standard input for "-".
BoundedText ReadBoundedFile(const std::string& path, const InputBounds& bounds);

}  // namespace nimbrel::cli
