// The tray menu's check items: start at login (the autostart entry) and
// send the profile again on plug-in (ReapplyOnArrival), what they write,
// what the running hub does, and a folder that cannot be written.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/lang_options.h"
#include "base/ini_file.h"
#include "platform/autostart.h"
#include "ui_main/window_fixture.h"

namespace nimbrel {
namespace {

TEST(TrayItems, StartAtLoginWritesAndRemovesTheEntry) {
  test::TempDir config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  test::WindowProgram p([](CNimbrelApp& app) { app.gVar().nTrayIcon = 3; }, true);
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  QAction* item = p.dlg().AutostartItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "Start at login");
  EXPECT_FALSE(item->isChecked());

  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(ReadAutostart(config / "autostart").on);
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(std::filesystem::exists(config / "autostart" / kAutostartFileName));

  // A folder that cannot be made: the user is told why, the item stays off.
  config.Write("blocked", "a file, not a folder");
  setenv("XDG_CONFIG_HOME", (config / "blocked").c_str(), 1);
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  ASSERT_FALSE(p.recorder().messages().empty());
  EXPECT_NE(p.recorder().messages().back().text.find("autostart"), std::string::npos)
      << p.recorder().messages().back().text;
  unsetenv("XDG_CONFIG_HOME");
}

TEST(TrayItems, ReapplyOnPlugInIsSavedAndTheHubFollows) {
  test::WindowProgram p([](CNimbrelApp& app) { app.gVar().nTrayIcon = 3; }, true);
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  QAction* item = p.dlg().ReapplyItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "Send the profile again on plug-in");
  ASSERT_FALSE(p.core().hub()->ReapplyOnArrival());

  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(p.core().hub()->ReapplyOnArrival());
  const IniFile lang = IniFile::Load(p.app().szDataDir() / "lang.ini");
  EXPECT_EQ(lang.GetInt("OPT", "ReapplyOnArrival", 0), 1);

  // Switched elsewhere (nimbrelctl reapply): the item shows it.
  p.dlg().ReapplyChanged(false);
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(p.core().hub()->ReapplyOnArrival());
}

// The menu is built once: a language switch in the driver settings gives
// its entries and the tip the new texts.
TEST(TrayItems, EntriesFollowTheLanguage) {
  test::WindowProgram p([](CNimbrelApp& app) { app.gVar().nTrayIcon = 3; }, true);
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  auto entries = [&] {
    std::vector<std::string> texts;
    for (QAction* a : p.dlg().TrayMenu()->actions())
      if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    return texts;
  };
  EXPECT_EQ(entries(), (std::vector<std::string>{"Open settings", "Start at login",
                                                 "Send the profile again on plug-in", "Exit"}));
  ASSERT_GE(p.app().gVar().languages.size(), 2U);
  p.app().gVar().nLangIndex = 1;
  p.dlg().ReloadTexts();
  EXPECT_EQ(entries(), (std::vector<std::string>{"Einstellungen öffnen", "Bei der Anmeldung starten",
                                                 "Profil beim Einstecken erneut senden", "Beenden"}));
}

}  // namespace
}  // namespace nimbrel
