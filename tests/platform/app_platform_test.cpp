#include "platform/app_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

TEST(LinuxAppPlatform, DataFolderCreatedOneLevelDeepOnly) {
  test::TempDir tmp;
  ::setenv("XDG_DATA_HOME", (tmp / "share").c_str(), 1);
  const AppPlatform p = MakeLinuxAppPlatform();
  EXPECT_EQ(p.user_data_root(), tmp / "share");
  // The root named by XDG_DATA_HOME does not exist: nothing is created.
  EXPECT_FALSE(p.ensure_user_data_dir(p.user_data_root(), "Nimbrel"));
  EXPECT_FALSE(fs::exists(tmp / "share"));
  fs::create_directory(tmp / "share");
  EXPECT_EQ(p.ensure_user_data_dir(p.user_data_root(), "Nimbrel"), tmp / "share" / "Nimbrel");
  EXPECT_TRUE(fs::is_directory(tmp / "share" / "Nimbrel"));
  // An empty appdir is the root itself.
  EXPECT_EQ(p.ensure_user_data_dir(p.user_data_root(), ""), tmp / "share");
  EXPECT_FALSE(p.primary_screen_width);  // headless until the GUI fills it
}

TEST(LinuxAppPlatform, StartProcessReportsTheError) {
  const AppPlatform p = MakeLinuxAppPlatform();
  EXPECT_NE(p.start_process("/nonexistent/nimbrel"), 0);
}

}  // namespace
}  // namespace nimbrel
