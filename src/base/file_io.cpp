#include "base/file_io.h"

#include <fstream>

#include "base/atomic_file.h"
#include "base/utf.h"

namespace nimbrel {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::uintmax_t max_size) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  if (ec || size > max_size) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return data;
}

int WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> data) {
  AtomicFile file;
  if (const int err = file.Open(path)) return err;
  if (const int err = file.Write(data)) return err;
  return file.Commit();
}

int WriteFileAtomic(const fs::path& path, const std::string& text) {
  return WriteFileAtomic(path, std::span<const std::uint8_t>(
                                   reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

fs::path ResolveNoCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualsNoCase(it->path().filename().string(), wanted)) return it->path();
  }
  return path;
}

}  // namespace nimbrel
