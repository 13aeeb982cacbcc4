#include "platform/app_platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/folders.h"
#include "platform/instance_lock.h"

extern char** environ;

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> EnsureDataDir(const fs::path& root, const std::string& appdir) {
  // The default root (~/.local/share) is the local application data folder
  // that the system is expected to provide; a fresh account may not have it
  // yet. A root named by XDG_DATA_HOME is left as it is.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (!(xdg && *xdg)) {
    std::error_code ec;
    fs::create_directories(root, ec);
  }
  return EnsureUserDataDir(root, appdir);
}

int StartProcess(const fs::path& program) {
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
}

}  // namespace

AppPlatform MakeLinuxAppPlatform() {
  AppPlatform p;
  p.find_product_dir = FindProductDataDir;
  p.user_data_root = UserDataRoot;
  p.ensure_user_data_dir = EnsureDataDir;
  p.desktop_dir = DesktopDir;
  p.start_process = StartProcess;
  p.make_instance_lock = [] { return std::make_unique<FileInstanceLock>(); };
  return p;
}

}  // namespace nimbrel
