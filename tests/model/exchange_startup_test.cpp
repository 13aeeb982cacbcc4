// keycfg.kyg at start-up: a whole file gives the mouse its default keys; a
// short one is ignored and the description's keys stay.
#include <gtest/gtest.h>

#include "app/nimbrel_app.h"
#include "model/exchange_fixtures.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

struct Start {
  TempDir product, user;
  RecordingPrompts prompts;

  Start() { product.Write("cfg.ini", "[OPT]\nappdir=Nimbrel\nMsFw=1\n"); }
  fs::path DataDir() const { return user.path() / "Nimbrel"; }
  // Runs the product's start-up; the mouse default keys it built.
  MouseKeyTables Run() {
    AppPlatform p;
    p.find_product_dir = [this](const std::optional<fs::path>&) -> std::optional<fs::path> { return product.path(); };
    p.user_data_root = [this] { return user.path(); };
    p.ensure_user_data_dir = [](const fs::path& root, const std::string& appdir) -> std::optional<fs::path> {
      fs::create_directories(root / appdir);
      return root / appdir;
    };
    p.desktop_dir = [this] { return user.path(); };
    p.start_process = [](const fs::path&) { return 0; };
    AppOptions options;
    options.single_instance = false;
    CNimbrelApp app(prompts, p, DefaultStartupHooks(), options);
    app.InitInstance();
    MouseKeyTables keys = app.descriptions().g_defMsKey;
    app.ExitInstance();
    return keys;
  }
};

TEST(KeyCfgStartup, AWholeKeyCfgGivesTheDefaultKeys) {
  Start s;
  KeyCfgImage image{};
  image.magic = kKeyCfgMagic;
  image.tables[2][4].FunID = MakeFunID(kKindMedia, 40);
  fs::create_directories(s.DataDir());
  ASSERT_TRUE(WriteKeyCfg(s.DataDir(), image));
  EXPECT_EQ(s.Run()[2][4].FunID, MakeFunID(kKindMedia, 40));

  // One byte short: the description's keys.
  auto bytes = FileBytes(s.DataDir() / "keycfg.kyg");
  bytes.pop_back();
  PutBytes(s.DataDir() / "keycfg.kyg", bytes);
  EXPECT_EQ(s.Run()[2][4].FunID, 0u);
}

}  // namespace
}  // namespace nimbrel::test
