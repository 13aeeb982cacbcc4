// Where things live on Linux: the product data folder (cfg.ini, texts,
// skins), the per-user data folder (stores, macros) and the desktop (Log.txt).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nimbrel {

// The product data folder: the explicit folder when given, else
// NIMBREL_DATA_DIR, else <exe>/../share/nimbrel/, else data/ beside the
// executable (a build tree). Nothing when none of them exists, or when the
// folder given or named by NIMBREL_DATA_DIR does not.
std::optional<std::filesystem::path> FindProductDataDir(const std::optional<std::filesystem::path>& explicit_dir);

// The folder of the running executable.
std::optional<std::filesystem::path> ExecutableDir();

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path UserDataRoot();

// The per-user data folder <root>/<appdir>; created one level deep when it
// is missing (its parent is not created). With an empty appdir it is the
// root itself. Nothing when it cannot be created, or when appdir is not one
// plain folder name (a separator, "." or "..", a control character).
std::optional<std::filesystem::path> EnsureUserDataDir(const std::filesystem::path& root, const std::string& appdir);

// XDG_DESKTOP_DIR from the environment, else from user-dirs.dirs, else
// ~/Desktop (which may not exist).
std::filesystem::path DesktopDir();

// $HOME, else the password database's home.
std::filesystem::path HomeDir();

}  // namespace nimbrel
