/*
 * Tests folder lookup: a per-app data folder must be one plain name inside its root, a data folder
 * named by NIMBREL_DATA_DIR must exist, and XDG_DESKTOP_DIR from the environment wins over
 * user-dirs.dirs only when it is absolute. EnvScope sets a variable for one block and then
 * restores the old value, or unsets the variable, so settings can nest.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Restores an environment variable when it goes.
class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    // Keeps the old value only if one was set; an empty old_ makes the destructor unset the
    // variable instead of restoring it.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Folders, AppDirNamesOneFolderInsideTheRoot) {
  test::TempDir root;
  fs::create_directory(root / "inside");
  // Each name either climbs out of the root, names a path instead of one folder, or holds a
  // control character, so each is refused.
  for (const char* bad : {"..", ".", "../escape", "a/b", "/abs", "a\\b", "bell\a"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(EnsureUserDataDir(root.path() / "inside", bad).has_value());
  }
  EXPECT_FALSE(fs::exists(root / "escape"));
  EXPECT_EQ(EnsureUserDataDir(root.path() / "inside", "Nimbrel"), root.path() / "inside" / "Nimbrel");
}

TEST(Folders, AMissingFolderNamedByTheEnvironmentIsAnError) {
  test::TempDir root;
  {
    EnvScope env("NIMBREL_DATA_DIR", (root / "missing").string());
    EXPECT_FALSE(FindProductDataDir(std::nullopt).has_value());
  }
  EnvScope env("NIMBREL_DATA_DIR", root.path().string());
  EXPECT_EQ(FindProductDataDir(std::nullopt), root.path());
}

TEST(Folders, TheDesktopFromTheEnvironmentComesFirst) {
  test::TempDir root;
  EnvScope config("XDG_CONFIG_HOME", root.path().string());
  root.Write("user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/FromFile\"\n");
  {
    EnvScope desktop("XDG_DESKTOP_DIR", (root / "FromEnv").string());
    EXPECT_EQ(DesktopDir(), root.path() / "FromEnv");
  }
  // A relative value is passed over, so the lookup falls back to user-dirs.dirs under
  // XDG_CONFIG_HOME.
  EnvScope relative("XDG_DESKTOP_DIR", "not/absolute");
  EXPECT_EQ(DesktopDir().filename(), "FromFile");
}

}  // namespace
}  // namespace nimbrel
