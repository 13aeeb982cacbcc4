#include "app/sound_player.h"

#include <system_error>

namespace nimbrel {

bool PlayableSoundFile(const std::string& path) {
  if (path.empty()) return false;
  if (path.find('\\') != std::string::npos) return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  std::error_code ec;
  // Follows a symbolic link: what it names must be a regular file.
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec) && !ec;
}

}  // namespace nimbrel
