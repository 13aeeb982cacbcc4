// Whole-file reads and atomic whole-file writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nimbrel {

// The whole file, or nothing when it cannot be opened or read. Files larger
// than max_size are refused (they are never ours).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::uintmax_t max_size = 64u << 20);

// Writes the bytes to a temporary file in the target's folder, flushes it to
// disk and renames it over the target: the target is either the old file or
// the new one, never a half-written one. Returns 0 on success, else errno.
int WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> data);
int WriteFileAtomic(const std::filesystem::path& path, const std::string& text);

// Keeps a damaged file where no save reaches it: beside it as
// "<name>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3", ... when that name is
// taken; an existing file is never replaced). move: the file leaves its
// place (a store that is started afresh); else a second link to it is made
// and the file stays in use until the next save replaces it. The new path,
// or an errno value.
struct KeptFile {
  std::filesystem::path path;
  int error = 0;
};
KeptFile KeepDamagedFile(const std::filesystem::path& path, bool move);

// Exact name first, then a name that differs only in letter case in the same
// folder (data files are spelled two ways in places).
std::filesystem::path ResolveNoCase(const std::filesystem::path& path);

}  // namespace nimbrel
