// nimbrelctl autostart: off by default, on writes an XDG autostart entry that
// starts the window minimized, off removes it; a folder that cannot be made
// or written is a clear refusal, never a silent success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/ini_file.h"
#include "cli/cli_test_util.h"
#include "platform/autostart.h"

namespace nimbrel::cli {
namespace {

namespace fs = std::filesystem;

class AutostartCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved_ = old;
    had_ = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  CtlResult Ctl(std::vector<std::string> args) { return RunCtl(home.path(), args); }
  fs::path Entry() const { return config.path() / "autostart" / "nimbrel.desktop"; }

  test::TempDir config;
  test::TempDir home;
  std::string saved_;
  bool had_ = false;
};

TEST_F(AutostartCommand, OffByDefaultOnWritesTheEntryOffRemovesIt) {
  auto r = Ctl({"autostart", "status"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(Has(r.out, "off (there is no autostart folder")) << r.out;

  r = Ctl({"autostart", "on"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Start at login is on")) << r.out;
  const IniFile entry = IniFile::Load(Entry());
  EXPECT_EQ(entry.GetString("Desktop Entry", "Type"), "Application");
  const std::string exec = entry.GetString("Desktop Entry", "Exec");
  EXPECT_TRUE(exec.ends_with(" --minimized")) << exec;
  EXPECT_TRUE(Has(exec, "nimbrel")) << exec;

  r = Ctl({"autostart", "status"});
  EXPECT_TRUE(r.out.starts_with("on: ")) << r.out;
  r = Ctl({"--json", "autostart", "status"});
  EXPECT_TRUE(Has(r.out, "\"autostart\": true")) << r.out;

  // Twice on is still one entry; off removes it, twice off is fine.
  EXPECT_EQ(Ctl({"autostart", "on"}).rc, 0);
  r = Ctl({"autostart", "off"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_FALSE(fs::exists(Entry()));
  EXPECT_EQ(Ctl({"autostart", "off"}).rc, 0);
  EXPECT_EQ(Ctl({"autostart", "status"}).out, "off\n");
}

TEST_F(AutostartCommand, AnEntryTheDesktopDisabledCountsAsOff) {
  const struct {
    const char* line;
    const char* note;
  } cases[] = {
      {"Hidden=true", "hidden"},
      {"X-GNOME-Autostart-enabled=false", "switched the entry off"},
  };
  for (const auto& c : cases) {
    config.Write("autostart/nimbrel.desktop",
                 std::string("[Desktop Entry]\nType=Application\nExec=nimbrel --minimized\n") + c.line + "\n");
    const auto r = Ctl({"autostart", "status"});
    EXPECT_TRUE(r.out.starts_with("off: ")) << c.line << ": " << r.out;
    EXPECT_TRUE(Has(r.out, c.note)) << r.out;
  }
}

TEST_F(AutostartCommand, AFolderThatCannotBeMadeOrWrittenIsRefusedClearly) {
  // A file where the configuration folder should be: the autostart folder
  // cannot be created.
  const fs::path blocker = config.Write("not-a-folder", "x");
  ::setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  auto r = Ctl({"autostart", "on"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "Cannot create the autostart folder")) << r.err;
  EXPECT_EQ(Ctl({"autostart", "status"}).rc, 0);

  // A folder this process cannot write into (root writes anywhere it owns,
  // so /proc stands in for a read-only folder).
  const AutostartChange change = SetAutostart("/proc", true, "nimbrel");
  EXPECT_FALSE(change.ok);
  EXPECT_TRUE(Has(change.message, "Cannot write /proc/nimbrel.desktop")) << change.message;
}

TEST_F(AutostartCommand, WrongWordsAreUsageErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"autostart"}, {"autostart", "maybe"}, {"autostart", "on", "off"}}) {
    EXPECT_EQ(Ctl(args).rc, 2) << args.size();
  }
}

TEST(AutostartEntry, AProgramPathWithBlanksIsQuotedForExec) {
  const std::string text = AutostartEntryText("/opt/my apps/nimbrel");
  EXPECT_TRUE(Has(text, "Exec=\"/opt/my apps/nimbrel\" --minimized\n")) << text;
  EXPECT_TRUE(Has(AutostartEntryText("/usr/bin/nimbrel"), "Exec=/usr/bin/nimbrel --minimized\n"));
}

}  // namespace
}  // namespace nimbrel::cli

namespace nimbrel::cli {
namespace {

TEST(ReapplyCommand, SwitchesReapplyOnArrivalInLangIni) {
  const BundledCtl ctl;
  auto r = ctl({"reapply", "status"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("off")) << r.out;
  // lang.ini keeps what it held besides.
  const auto lang = ctl.home.path() / "Nimbrel" / "lang.ini";
  { std::ofstream(lang) << "[OPT]\nLangIndex=1\n"; }
  r = ctl({"reapply", "on"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(IniFile::Load(lang).GetInt("OPT", "ReapplyOnArrival", -1), 1);
  EXPECT_EQ(IniFile::Load(lang).GetInt("OPT", "LangIndex", -1), 1);
  EXPECT_TRUE(ctl({"reapply", "status"}).out.starts_with("on"));
  EXPECT_EQ(ctl({"reapply", "off"}).rc, 0);
  EXPECT_EQ(IniFile::Load(lang).GetInt("OPT", "ReapplyOnArrival", -1), 0);
  EXPECT_EQ(ctl({"reapply", "maybe"}).rc, 2);
}

}  // namespace
}  // namespace nimbrel::cli
