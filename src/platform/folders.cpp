#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/utf.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::string EnvOr(const char* name, const std::string& fallback = {}) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

fs::path HomeDir() {
  std::string home = EnvOr("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
  }
  return home.empty() ? fs::path("/") : fs::path(home);
}

std::optional<fs::path> ExecutableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

std::optional<fs::path> FindProductDataDir(const std::optional<fs::path>& explicit_dir) {
  if (explicit_dir) {
    if (IsDir(*explicit_dir)) return fs::absolute(*explicit_dir).lexically_normal();
    return std::nullopt;
  }
  // Named but missing is an error, as --data-dir is: another folder found
  // further down would quietly be a different product.
  const std::string env = EnvOr("NIMBREL_DATA_DIR");
  if (!env.empty()) {
    if (IsDir(env)) return fs::absolute(env).lexically_normal();
    return std::nullopt;
  }
  if (const auto exe = ExecutableDir()) {
    const fs::path installed = *exe / ".." / "share" / "nimbrel";
    if (IsDir(installed)) return installed.lexically_normal();
    const fs::path build_tree = *exe / "data";
    if (IsDir(build_tree)) return build_tree;
  }
  return std::nullopt;
}

fs::path UserDataRoot() {
  const std::string xdg = EnvOr("XDG_DATA_HOME");
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return xdg;
  return HomeDir() / ".local" / "share";
}

std::optional<fs::path> EnsureUserDataDir(const fs::path& root, const std::string& appdir) {
  // appdir names one folder inside the root: a separator or a dot name
  // would put the user's files somewhere else.
  if (appdir == "." || appdir == ".." || appdir.find_first_of("/\\") != std::string::npos ||
      HasControlCharacters(appdir))
    return std::nullopt;
  const fs::path dir = appdir.empty() ? root : root / appdir;
  std::error_code ec;
  if (IsDir(dir)) return dir;
  // One level only: the parent must exist already.
  if (!fs::create_directory(dir, ec) || ec) return std::nullopt;
  return dir;
}

fs::path DesktopDir() {
  const fs::path home = HomeDir();
  // The environment first (a session may set it), then user-dirs.dirs.
  if (const std::string env = EnvOr("XDG_DESKTOP_DIR"); !env.empty() && fs::path(env).is_absolute()) return env;
  const fs::path config = fs::path(EnvOr("XDG_CONFIG_HOME", (home / ".config").string()));
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view t = Trim(line);
    if (t.rfind("XDG_DESKTOP_DIR=", 0) != 0) continue;
    std::string value(t.substr(16));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    if (!value.empty() && fs::path(value).is_absolute()) return value;
  }
  return home / "Desktop";
}

}  // namespace nimbrel
