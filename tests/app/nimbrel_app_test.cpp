/*
 * Tests CNimbrelApp start-up and release with a fake platform and fake hooks. Every platform call
 * and hook appends to one Recorder list, so tests can compare the exact order, lock and unlock
 * included. The product, user and desktop folders are temp directories, and cfg.ini and the text
 * files are written into them before InitInstance. The cases cover a normal start, the title taken
 * from text, early exits, hand-over to the 4K program, missing configuration and instance names.
 */
#include "app/nimbrel_app.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Records every call in one list, so that the order of the start-up and of
// the release is visible.
struct Recorder {
  std::vector<std::string> calls;
  void operator()(const std::string& c) { calls.push_back(c); }
};

// Acquire records the name and returns the configured result, holding the lock only for kAcquired.
// Release records "unlock" only while held, and OtherInstance is non-zero only for
// kAlreadyRunning.
class FakeLock : public InstanceLock {
 public:
  FakeLock(Recorder& r, Result result) : r_(r), result_(result) {}
  Result Acquire(const std::string& name) override {
    r_("lock " + name);
    held_ = result_ == Result::kAcquired;
    return result_;
  }
  long OtherInstance() const override { return result_ == Result::kAlreadyRunning ? 0x2a : 0; }
  bool Held() const override { return held_; }
  void Release() override {
    if (held_) r_("unlock");
    held_ = false;
  }
  void SetShowRequestHandler(std::function<void()>) override {}

 private:
  Recorder& r_;
  Result result_;
  bool held_ = false;
};

struct Fixture {
  test::TempDir product, user, desktop;
  Recorder rec;
  test::RecordingPrompts prompts;
  // With 0, primary_screen_width is left unset.
  int screen_width = 0;  // 0: headless
  int start_result = 0;
  InstanceLock::Result lock_result = InstanceLock::Result::kAcquired;
  bool product_found = true;

  AppPlatform Platform() {
    AppPlatform p;
    // When product_found is false the search fails, which is the first early-exit case.
    p.find_product_dir = [this](const std::optional<fs::path>&) -> std::optional<fs::path> {
      rec("find product dir");
      if (!product_found) return std::nullopt;
      return product.path();
    };
    p.user_data_root = [this] { return user.path(); };
    // Creates the app folder under the root and records its name.
    p.ensure_user_data_dir = [this](const fs::path& root, const std::string& appdir) -> std::optional<fs::path> {
      rec("data dir " + appdir);
      fs::create_directory(root / appdir);
      return root / appdir;
    };
    p.desktop_dir = [this] { return desktop.path(); };
    if (screen_width) p.primary_screen_width = [this] { return screen_width; };
    // The program is recorded relative to the product folder, for example "start 4K/nimbrel", and
    // start_result is returned as the start's outcome.
    p.start_process = [this](const fs::path& program) {
      rec("start " + program.lexically_relative(product.path()).string());
      return start_result;
    };
    p.make_instance_lock = [this] { return std::make_unique<FakeLock>(rec, lock_result); };
    return p;
  }

  // The key-data and menu-library hooks record gVar values at the time they run; in the tests the
  // event limit reads 0 at key data and 168 at the menu library.
  StartupHooks Hooks() {
    StartupHooks h;
    h.build_sensor_tables = [this](CNimbrelApp&) { rec("sensor tables"); };
    h.load_descriptions = [this](CNimbrelApp& app) {
      rec("descriptions MsFw=" + std::to_string(app.gVar().nMsFw));
    };
    h.load_profile_templates = [this](CNimbrelApp&) { rec("profile templates"); };
    h.load_key_data = [this](CNimbrelApp& app) {
      rec("key data events=" + std::to_string(app.gVar().limits.nMacroMaxEvents) + " dir=" +
          app.szDataDir().filename().string());
    };
    h.load_menu_library = [this](CNimbrelApp& app) {
      rec("menu library events=" + std::to_string(app.gVar().limits.nMacroMaxEvents) + " langs=" +
          std::to_string(app.gVar().languages.size()) + " title=" + app.pszTitle());
    };
    // Fixed product ids; the mouse id 0x1a2b shows up in the expected lock name MUTEX_QX_MS_1A2B.
    h.mouse_product_id = [](const CNimbrelApp&) { return 0x1a2b; };
    h.keyboard_product_id = [](const CNimbrelApp&) { return 0x3c4d; };
    h.remove_private_font = [this](CNimbrelApp&) { rec("remove font"); };
    return h;
  }
};

// A mouse configuration with two languages; with lang.ini's LangIndex=1 the texts come from
// Text/de.
const char kMouseCfg[] =
    "[OPT]\nDebug=0\nTitle=Nimbrel\nVer=1.2\nappdir=Nimbrel\nMsFw=1\nMacProtocol=1\nHideDrvOpt=0\n"
    "Lang1=English,en\nLang2=Deutsch,de\n";

TEST(CNimbrelApp, StartupRunsInOrderAndReleases) {
  Fixture f;
  f.product.Write("cfg.ini", kMouseCfg);
  f.product.Write("Text/de/text.xml", "<config><tc_version>Version</tc_version><tc_title>T</tc_title></config>");
  f.user.Write("Nimbrel/lang.ini", "[OPT]\nLangIndex=1\n");
  test::LogCapture log;
  CNimbrelApp app(f.prompts, f.Platform(), f.Hooks());
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.stage(), CNimbrelApp::Stage::kRunning);
  // The lock is taken last, after every table and library has loaded.
  EXPECT_EQ(f.rec.calls, (std::vector<std::string>{
                             "find product dir", "sensor tables", "descriptions MsFw=1", "profile templates",
                             "data dir Nimbrel", "key data events=0 dir=Nimbrel",
                             "menu library events=168 langs=2 title=Nimbrel", "lock MUTEX_QX_MS_1A2B"}));
  EXPECT_TRUE(f.prompts.messages().empty());
  EXPECT_EQ(app.szVersionLabel(), "Version 1.2");
  EXPECT_EQ(app.szDataDir(), f.user / "Nimbrel");
  EXPECT_EQ(app.texts().Text("tc_title"), "T");

  const auto lines = log.lines();
  // The launch line must directly follow a line of 50 dashes.
  const auto dashes = std::find(lines.begin(), lines.end(), std::string(50, '-'));
  ASSERT_NE(dashes, lines.end());
  ASSERT_NE(dashes + 1, lines.end());
  EXPECT_EQ((dashes + 1)->rfind("Launch ", 0), 0u);
  EXPECT_NE((dashes + 1)->find("H, Ver=1.2, Title=Nimbrel"), std::string::npos);

  app.SetMainWndCreated();
  EXPECT_EQ(app.ExitInstance(), 0);
  // The configuration has no FontName, so release ends at unlock.
  EXPECT_EQ(f.rec.calls.back(), "unlock");  // no FontName: the font is not removed
  EXPECT_TRUE(log.Contains("Driver exit"));
  EXPECT_EQ(app.stage(), CNimbrelApp::Stage::kReleased);
}

TEST(CNimbrelApp, TitleFromTextAndRootTextFileWithoutLists) {
  Fixture f;
  // No Title, no Lang lists and a FontName: the title comes from the root Text.xml, and the font
  // is removed last at exit.
  f.product.Write("cfg.ini", "[OPT]\nappdir=N\nMacProtocol=2\nVer=\nFontName=Face\n");
  f.product.Write("Text.xml", "<config><tc_title>From text</tc_title><tc_version>V</tc_version></config>");
  CNimbrelApp app(f.prompts, f.Platform(), f.Hooks());
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.pszTitle(), "From text");
  EXPECT_EQ(app.szVersionLabel(), "");  // empty Ver: no label
  EXPECT_EQ(app.instance_name(), "MUTEX_QX_COMBOVesk");
  app.SetMainWndCreated();
  app.ExitInstance();
  EXPECT_EQ(f.rec.calls.back(), "remove font");
}

TEST(CNimbrelApp, EarlyExitsReleaseOnlyWhatWasAcquired) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> setup;
    CNimbrelApp::Stage stage;
    std::vector<std::string> calls;  // whole record, start-up and release
  };
  const std::string launch_and_lock = "lock MUTEX_QX_MS_1A2B";
  const Case cases[] = {
      {"NoProductFolder", [](Fixture& f) { f.product_found = false; }, CNimbrelApp::Stage::kNotStarted,
       {"find product dir"}},
      {"HandOverTo4K",
       [](Fixture& f) {
         // A 3840-pixel screen and a 4K/nimbrel file in the product folder make start-up hand over
         // to that program, which returns 0.
         f.screen_width = 3840;
         f.product.Write("4K/nimbrel", "");
       },
       CNimbrelApp::Stage::kHandedOver, {"find product dir", "start 4K/nimbrel"}},
      {"AlreadyRunning", [](Fixture& f) { f.lock_result = InstanceLock::Result::kAlreadyRunning; },
       CNimbrelApp::Stage::kAlreadyRunning,
       {"find product dir", "sensor tables", "descriptions MsFw=1", "profile templates", "data dir Nimbrel",
        "key data events=0 dir=Nimbrel", "menu library events=168 langs=2 title=Nimbrel", launch_and_lock}},
  };
  // InitInstance fails in each case, and the record has no unlock and no font removal, because the
  // lock was never held.
  for (const Case& c : cases) {
    Fixture f;
    f.product.Write("cfg.ini", kMouseCfg);
    c.setup(f);
    test::LogCapture log;
    CNimbrelApp app(f.prompts, f.Platform(), f.Hooks());
    EXPECT_FALSE(app.InitInstance()) << c.name;
    EXPECT_EQ(app.stage(), c.stage) << c.name;
    app.SetMainWndCreated();
    app.ExitInstance();
    EXPECT_EQ(f.rec.calls, c.calls) << c.name;  // no unlock, no font removal
    EXPECT_TRUE(log.Contains("Driver exit")) << c.name;
    if (c.stage == CNimbrelApp::Stage::kAlreadyRunning) {
      // The other instance's value appears in the log in hex.
      EXPECT_TRUE(log.Contains("ALREADY_EXISTS, hWnd=2a"));
    }
  }
}

// Below 3840 nothing is started. At 5120, a start result of 2 is logged as a failure and start-up
// goes on.
TEST(CNimbrelApp, FourKVariantIgnoredBelow3840OrWhenItFailsToStart) {
  {
    Fixture f;
    f.screen_width = 3839;
    f.product.Write("4K/nimbrel", "");
    CNimbrelApp app(f.prompts, f.Platform(), f.Hooks());
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(std::count(f.rec.calls.begin(), f.rec.calls.end(), "start 4K/nimbrel"), 0);
  }
  {
    Fixture f;
    f.screen_width = 5120;
    f.start_result = 2;
    // The folder and file are spelled with other letter case and are still started.
    f.product.Write("4k/Nimbrel", "");  // spelled another way: still found
    test::LogCapture log;
    CNimbrelApp app(f.prompts, f.Platform(), f.Hooks());
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(f.rec.calls[1], "start 4k/Nimbrel");
    EXPECT_TRUE(log.Contains("CreateProcess Failed. Err=0x2"));
  }
}

TEST(CNimbrelApp, MissingConfigurationGivesDefaultsAndMessages) {
  Fixture f;
  CNimbrelApp app(f.prompts, f.Platform(), f.Hooks());
  EXPECT_TRUE(app.InitInstance());
  // With no cfg.ini, two prompts are raised, the data folder is the user root with a trailing
  // separator, and the skin folder is product/skins/.
  EXPECT_EQ(f.prompts.texts(), (std::vector<std::string>{"APPDATA=NULL", "Macro Protocol is unknown"}));
  EXPECT_EQ(app.szDataDir(), f.user.path() / "");
  EXPECT_EQ(app.GetSkinDir(), f.product.path() / "skins" / "");
}

TEST(InstanceName, PerDeviceCombination) {
  // 1 and 0 give the MS name from the third value (0x1a as 001A); 0 and 20 give the KB name from
  // the fourth; 1 and 20, and 0 and 0, give the same combined name.
  EXPECT_EQ(InstanceName(1, 0, 0x1a, 0x2b), "MUTEX_QX_MS_001A");
  EXPECT_EQ(InstanceName(0, 20, 0x1a, 0xFA2B), "MUTEX_QX_KB_FA2B");
  EXPECT_EQ(InstanceName(1, 20, 1, 2), "MUTEX_QX_COMBOVesk");
  EXPECT_EQ(InstanceName(0, 0, 1, 2), "MUTEX_QX_COMBOVesk");
}

}  // namespace
}  // namespace nimbrel
