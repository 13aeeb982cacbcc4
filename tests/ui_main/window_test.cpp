// The main window on the bundled data and the virtual devices: what it
// shows, what its buttons do, and the rules that decide between hiding and
// exiting, showing and staying in the tray.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTimer>
#include <algorithm>
#include <thread>

#include "app/ini_update.h"
#include "app/sound_player.h"
#include "model/profile_store.h"
#include "ui/main/window_prompts.h"
#include "ui/popups/msg_dlg.h"
#include "window_fixture.h"

namespace nimbrel {
namespace {

using test::WindowProgram;

TEST(Window, BuildsOnTheBundledData) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  CNimbrelDlg& d = p.dlg();
  EXPECT_EQ(d.size(), QSize(1010, 670));
  EXPECT_TRUE(d.Shown());
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.SelectedDevice(), DeviceRole::kMouse);
  EXPECT_EQ(d.OpenHeaderIndex(), 0);
  for (int id : {CNimbrelDlg::kIdApply, CNimbrelDlg::kIdReset, CNimbrelDlg::kIdMin, CNimbrelDlg::kIdExit,
                 CNimbrelDlg::kIdProfileSel})
    EXPECT_NE(d.Button(id), nullptr) << id;
  EXPECT_EQ(d.Button(CNimbrelDlg::kIdApply)->Caption().toStdString(), d.services().Text("tc_apply"));
  // Three modes: three mode buttons, the first one pressed.
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(d.Button(CNimbrelDlg::kIdMode0 + n)->isVisible()) << n;
  EXPECT_TRUE(d.Button(CNimbrelDlg::kIdMode0)->IsChecked());
  EXPECT_TRUE(p.recorder().messages().empty());
}

// A FIFO in the place of the store or of the current id: the window starts
// on fresh profiles and says so in a pop-up.
TEST(Window, StoresThatAreNotPlainFilesAreShownAtStart) {
  std::filesystem::path user;
  WindowProgram p([&](CNimbrelApp& app) {
    user = app.szDataDir();
    ASSERT_EQ(::mkfifo((user / "pro.dct").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((user / "curid.dct").c_str(), 0600), 0);
  });
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  const std::vector<std::string> shown = p.recorder().texts();
  for (const std::string& what : {"The profile store " + (user / "pro.dct").string(),
                                  "The current profile id " + (user / "curid.dct").string()}) {
    EXPECT_EQ(std::count(shown.begin(), shown.end(), what + " is not a plain file and was not read" +
                                                         (what.find("curid") != std::string::npos
                                                              ? "; the first profile is current."
                                                              : ".")),
              1)
        << what;
  }
}

TEST(Window, MissingMainPictureEndsCleanly) {
  test::TempDir skins;
  WindowProgram p([&](CNimbrelApp& app) {
    // A skin list whose only skin is an empty folder.
    app.gVar().skins = {{"Empty", "empty"}};
    app.gVar().nSkinsIndex = 0;
    std::filesystem::create_directories(app.szExeDir() / "empty");
  });
  // The bundled data folder must stay clean: no folder was made there
  // unless it already existed, and it is removed when we made it.
  p.dlg().prompts().redirect = &p.recorder();
  const bool ok = p.Init();
  std::error_code ec;
  std::filesystem::remove(p.app().szExeDir() / "empty", ec);
  EXPECT_FALSE(ok);
  ASSERT_FALSE(p.recorder().messages().empty());
  EXPECT_EQ(p.recorder().messages().back().text, "Load skins failed.");
}

TEST(Window, HeaderAccordion) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  CNimbrelDlg& d = p.dlg();
  d.OpenHeader(0);  // closing the open one
  EXPECT_EQ(d.OpenHeaderIndex(), -1);
  const int y0 = d.Button(CNimbrelDlg::kIdHeader0)->y();
  const int y1 = d.Button(CNimbrelDlg::kIdHeader0 + 1)->y();
  EXPECT_EQ(y1 - y0, 30);
  d.OpenHeader(2);
  EXPECT_EQ(d.OpenHeaderIndex(), 2);
  EXPECT_TRUE(d.Button(CNimbrelDlg::kIdHeader0 + 2)->IsChecked());
  // Whichever page is open (the bundled pointer page has its lift-off and
  // debounce rows), it and every header stay above Reset and Apply.
  const int reset_top = d.Button(CNimbrelDlg::kIdReset)->y();
  for (int open = 0; open < 5; ++open) {
    if (!d.Button(CNimbrelDlg::kIdHeader0 + open)->isVisible()) continue;
    d.OpenHeaderAt(open);
    for (int i = 0; i < 5; ++i) {
      const CPngBtn* h = d.Button(CNimbrelDlg::kIdHeader0 + i);
      if (h->isVisible()) {
        EXPECT_LE(h->geometry().bottom(), reset_top) << "header " << i << " with " << open << " open";
      }
    }
    // The open page hangs from its header.
    const QRect header = d.Button(CNimbrelDlg::kIdHeader0 + open)->geometry();
    for (const QWidget* page : d.findChildren<CPage*>(Qt::FindDirectChildrenOnly)) {
      if (page->isVisible() && page->y() == header.bottom() + 1 && std::abs(page->x() - header.x()) < 20) {
        EXPECT_LE(page->geometry().bottom(), reset_top) << "page with " << open << " open";
      }
    }
  }
}

TEST(Window, DeviceListSelects) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  CNimbrelDlg& d = p.dlg();
  d.SelectDevice(DeviceRole::kKeyboard);
  EXPECT_EQ(d.SelectedDevice(), DeviceRole::kKeyboard);
  EXPECT_FALSE(d.Button(CNimbrelDlg::kIdHeader0)->isVisible());
  EXPECT_FALSE(d.Button(CNimbrelDlg::kIdMode0)->isVisible());
  EXPECT_EQ(d.Button(CNimbrelDlg::kIdMacro)->pos(), d.layout().macro_row_other.topLeft());
  // An item the list does not have.
  SendUiMessage(&d, kDevListMessage, 256, 7);
  ASSERT_FALSE(p.recorder().messages().empty());
  EXPECT_EQ(p.recorder().messages().back().text, "OnListItemClick: pItem=0");
}

TEST(Window, HideDrvOptHidesSettingsAndProfileControls) {
  WindowProgram p([](CNimbrelApp& app) { app.gVar().nHideDrvOpt = 3; });
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  for (int id : {CNimbrelDlg::kIdDrvSettings, CNimbrelDlg::kIdProfileSel, CNimbrelDlg::kIdAdd, CNimbrelDlg::kIdDel,
                 CNimbrelDlg::kIdProfileMenu})
    EXPECT_FALSE(p.dlg().Button(id)->isVisible()) << id;
}

TEST(Window, ExitButtonByTrayIcon) {
  struct Case {
    int tray_icon;
    bool tray_host;
    bool exits;
  } cases[] = {{2, true, true}, {3, true, false}, {3, false, true}, {1, true, false}};
  for (const Case& c : cases) {
    WindowProgram p([&](CNimbrelApp& app) { app.gVar().nTrayIcon = c.tray_icon; }, c.tray_host);
    p.dlg().prompts().redirect = &p.recorder();
    ASSERT_TRUE(p.Init());
    p.dlg().OnCommandForTour(CNimbrelDlg::kIdExit);
    EXPECT_EQ(p.dlg().ExitRequested(), c.exits) << c.tray_icon << " " << c.tray_host;
    if (!c.exits) {
      EXPECT_FALSE(p.dlg().isVisible()) << c.tray_icon;
    }
  }
}

TEST(Window, TrayIconOneStartsHiddenOnlyWithATray) {
  {
    WindowProgram p([](CNimbrelApp& app) { app.gVar().nTrayIcon = 1; }, true);
    p.dlg().prompts().redirect = &p.recorder();
    ASSERT_TRUE(p.Init());
    EXPECT_FALSE(p.dlg().Shown());
    EXPECT_FALSE(p.dlg().isVisible());
    EXPECT_EQ(p.core().store().Count(), 0);  // not read until first opened
    p.dlg().OnConfig();
    EXPECT_TRUE(p.dlg().isVisible());
    EXPECT_GT(p.core().store().Count(), 0);
  }
  {
    test::LogCapture log;
    WindowProgram p([](CNimbrelApp& app) { app.gVar().nTrayIcon = 1; }, false);
    p.dlg().prompts().redirect = &p.recorder();
    ASSERT_TRUE(p.Init());
    EXPECT_TRUE(p.dlg().isVisible());
    EXPECT_TRUE(log.Contains("no system tray"));
  }
}

// Who starts hidden, with which icon: --minimized (the login entry's start)
// brings its own icon even where TrayIcon gives none; without a tray host
// the icon waits for one, the window shows and the log says why, and the
// exit button ends the program (hidden, the window could not be opened).
TEST(Window, StartHiddenOnlyWithAnIcon) {
  struct Case {
    int tray_icon;
    bool minimized;
    bool tray_host;
    bool hidden;
    bool icon;
    bool exit_button_exits;
  } cases[] = {
      {2, false, true, false, false, true}, {3, false, true, false, true, false}, {1, false, true, true, true, false},
      {2, true, true, true, true, true},    {3, true, true, true, true, false},   {2, true, false, false, true, true},
      {1, false, false, false, true, true}, {3, false, false, false, true, true}, {2, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TrayIcon " << c.tray_icon << (c.minimized ? " --minimized" : "")
                                    << (c.tray_host ? " with" : " without") << " a tray host");
    test::LogCapture log;
    WindowOptions options;
    options.minimized = c.minimized;
    WindowProgram p([&](CNimbrelApp& app) { app.gVar().nTrayIcon = c.tray_icon; }, c.tray_host, {}, options);
    p.dlg().prompts().redirect = &p.recorder();
    ASSERT_TRUE(p.Init());
    EXPECT_EQ(p.dlg().isVisible(), !c.hidden);
    EXPECT_EQ(p.dlg().HasTray(), c.icon);
    EXPECT_EQ(log.Contains("no system tray"), (c.tray_icon == 1 || c.minimized) && !c.tray_host);
    // Opened from the icon, the exit button follows TrayIcon: a --minimized
    // start with TrayIcon 2 still ends the program there.
    p.dlg().OnConfig();
    p.dlg().OnCommandForTour(CNimbrelDlg::kIdExit);
    EXPECT_EQ(p.dlg().ExitRequested(), c.exit_button_exits);
    EXPECT_EQ(p.dlg().isVisible(), c.exit_button_exits);
  }
}

TEST(Window, ApplyWithTheKeyboardUnplugged) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  p.core().simulated().tarn->Unplug();
  p.core().hub()->PostDeviceChange("keyboard", false);
  QCoreApplication::processEvents();
  test::Pump();
  const auto store = p.core().store().ProStorePath();
  std::error_code ec;
  std::filesystem::remove(store, ec);
  p.dlg().SelectDevice(DeviceRole::kKeyboard);
  p.dlg().Apply();
  ASSERT_FALSE(p.recorder().messages().empty());
  EXPECT_EQ(p.recorder().messages().back().text, p.app().texts().Text("tc_msg13"));
  EXPECT_FALSE(std::filesystem::exists(store));  // nothing saved
  EXPECT_EQ(p.dlg().ModalDepth(), 0);
}

// A window that opens on the mouse builds the keyboard's and the pad's pages
// when one of them is first shown; they then stand where the others would
// have, showing the profile and the devices as they are now.
TEST(Window, KeyboardAndPadPagesAreBuiltWhenFirstShown) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  const auto pages_before = p.dlg().findChildren<CPage*>().size();
  p.dlg().SelectDevice(DeviceRole::kPad);
  EXPECT_GT(p.dlg().findChildren<CPage*>().size(), pages_before);
  const Area* keyboard = p.dlg().AreaOf(2);
  ASSERT_NE(keyboard, nullptr);
  CPage* pad = keyboard->Page(PageSlot::kPadPage);
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->isVisible());
  EXPECT_EQ(pad->pos(), p.dlg().SlotRect(PageSlot::kPadPage).topLeft());
  p.dlg().SelectDevice(DeviceRole::kMouse);
  EXPECT_FALSE(pad->isVisible());
  EXPECT_EQ(p.dlg().AreaOf(2), keyboard);  // built once
}

TEST(Window, TwoModesTwoButtonsAndTheSecondIsSent) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  test::LogCapture log;
  p.dlg().OnCommandForTour(CNimbrelDlg::kIdMode1);
  EXPECT_EQ(static_cast<int>(p.core().store().Current()->Mouse().nCurMode), 1);
  EXPECT_TRUE(p.dlg().Button(CNimbrelDlg::kIdMode1)->IsChecked());
  EXPECT_FALSE(p.dlg().Button(CNimbrelDlg::kIdMode0)->IsChecked());
  EXPECT_EQ(p.core().simulated().mouse->State().mode, 2);
}

TEST(Window, ShowOnlyModeStringButtonsDoNothing) {
  WindowProgram p([](CNimbrelApp& app) { app.descriptions().Ms.ShowOnlyModeString = 1; });
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  p.dlg().OnCommandForTour(CNimbrelDlg::kIdMode2);
  EXPECT_EQ(static_cast<int>(p.core().store().Current()->Mouse().nCurMode), 0);
}

TEST(Window, LinksOpenOnlyWebAndMailAddresses) {
  struct {
    const char* text;
    bool safe;
  } cases[] = {{"https://example.org/x", true},  {"http://example.org", true}, {"mailto:a@example.org", true},
               {"file:///etc/passwd", false},     {"/usr/bin/xterm", false},    {"javascript:alert(1)", false},
               {"Product page", false},           {"https://", false},          {"  https://example.org  ", true}};
  for (const auto& c : cases) EXPECT_EQ(SafeLink(QString::fromUtf8(c.text)), c.safe) << c.text;
}

TEST(Window, SoundPathMustNameARegularFile) {
  test::TempDir dir;
  const auto wav = dir.Write("a.wav", "RIFF");
  const auto fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct {
    std::string path;
    bool playable;
  } cases[] = {{wav.string(), true},       {fifo.string(), false},       {"/dev/zero", false},
               {dir.path().string(), false}, {(dir / "none.wav").string(), false},
               {"C:\\Windows\\Media\\a.wav", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(PlayableSoundFile(c.path), c.playable) << c.path;
}

TEST(Window, LangIniUpdates) {
  struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "[OPT]\r\nLangIndex=1\r\nSkinsIndex=0\r\n"},
      {"[OPT]\r\nlangindex=0\r\nPlaySound=1\r\n", "[OPT]\r\nLangIndex=1\r\nPlaySound=1\r\nSkinsIndex=0\r\n"},
      {"[Other]\nx=1\n\n[opt]\nSkinsIndex=5\n\n[More]\ny=2\n",
       "[Other]\r\nx=1\r\n\r\n[opt]\r\nSkinsIndex=0\r\nLangIndex=1\r\n\r\n[More]\r\ny=2\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UpdateIniText(c.before, "OPT", {{"LangIndex", "1"}, {"SkinsIndex", "0"}}), c.after) << c.before;
}

TEST(Window, FileDialogFilters) {
  EXPECT_EQ(QtFileFilter("bkm(*.bkm)|*.bkm|"), "bkm (*.bkm)");
  EXPECT_EQ(FilterExtension("bkm(*.bkm)|*.bkm|"), "bkm");
  EXPECT_EQ(QtFileFilter("wav(*.wav)|*.wav|All(*.*)|*.*|"), "wav (*.wav);;All (*.*)");
  EXPECT_EQ(FilterExtension("All(*.*)|*.*|"), "");
}

TEST(Window, PromptsFromAWorkerWaitForTheGuiThread) {
  WindowProgram p;
  test::RecordingPrompts answers;
  answers.yes_answers = {true};
  p.dlg().prompts().redirect = &answers;
  bool said_yes = false;
  std::thread worker([&] { said_yes = p.dlg().prompts().AskYesNo("Sure?"); });
  // The question runs only when the GUI thread takes its events.
  for (int i = 0; i < 400 && answers.questions.empty(); ++i) {
    QCoreApplication::sendPostedEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  EXPECT_TRUE(said_yes);
  ASSERT_EQ(answers.questions.size(), 1u);
}

TEST(Window, ClosedPromptsReleaseAWaitingWorker) {
  WindowProgram p;
  test::RecordingPrompts answers;
  p.dlg().prompts().redirect = &answers;
  bool said_yes = true;
  std::thread worker([&] { said_yes = p.dlg().prompts().AskYesNo("Sure?"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  p.dlg().prompts().Close();  // the exit, before the GUI thread took the question
  worker.join();
  EXPECT_FALSE(said_yes);
  QCoreApplication::processEvents();
  EXPECT_TRUE(answers.questions.empty());  // never shown
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

TEST(Window, BuildsWithABrokenSkin) {
  // A copy of the dark skin with a corrupt PNG, an image of odd size and a
  // missing one: the window builds, the controls without images are left
  // out, nothing crashes.
  test::TempDir skin;
  std::filesystem::copy(test::SourceDir() / "data" / "skins", skin.path() / "broken",
                        std::filesystem::copy_options::recursive);
  const auto dir = skin.path() / "broken";
  skin.Write("broken/button3_nr.png", std::string("\x89PNG\r\n\x1a\n garbage", 18));
  std::filesystem::remove(dir / "header_nr.png");
  test::SavePng(dir / "mode_ov.png", test::Solid(3, 1000, Qt::red));
  WindowProgram p([&](CNimbrelApp& app) {
    app.gVar().skins = {{"Broken", dir.string()}};
    app.gVar().nSkinsIndex = 0;
  });
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  EXPECT_EQ(p.dlg().Button(CNimbrelDlg::kIdApply), nullptr);
  EXPECT_EQ(p.dlg().Button(CNimbrelDlg::kIdHeader0), nullptr);
  p.dlg().OpenHeader(1);
  p.dlg().SelectDevice(DeviceRole::kPad);
  p.dlg().grab();  // paints
}

TEST(Window, MissingTextsGiveEmptyCaptions) {
  test::TempDir data;
  std::filesystem::copy(test::SourceDir() / "data", data.path() / "data", std::filesystem::copy_options::recursive);
  data.Write("data/Text/en/text.xml", "<?xml version=\"1.0\"?><config><tc_apply>Apply</tc_apply></config>");
  WindowProgram p([&](CNimbrelApp& app) { app.gVar().nLangIndex = 0; }, false, data.path() / "data");
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  EXPECT_EQ(p.dlg().Button(CNimbrelDlg::kIdApply)->Caption(), "Apply");
  EXPECT_TRUE(p.dlg().Button(CNimbrelDlg::kIdReset)->Caption().isEmpty());
  p.dlg().grab();
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

TEST(Window, SecondStartShowsTheHiddenWindow) {
  WindowProgram p([](CNimbrelApp& app) { app.gVar().nTrayIcon = 1; }, true);
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  ASSERT_FALSE(p.dlg().isVisible());
  // What the instance lock's listener posts for a second start.
  PostCoreEvent(&p.dlg(), ShowRequest{});
  test::Pump();
  EXPECT_TRUE(p.dlg().isVisible());
  EXPECT_TRUE(p.dlg().Shown());
}

TEST(Window, ExitClosesPopupsThenSaves) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  const auto store = p.core().store().ProStorePath();
  std::error_code ec;
  std::filesystem::remove(store, ec);
  // A pop-up is open (its own loop) when the session ends.
  auto* popup = new CMsgDlg(p.dlg().services(), &p.dlg(), CMsgDlg::kQuery, "Sure?");
  int result = -1;
  QTimer::singleShot(0, &p.dlg(), [&] { p.dlg().EndSession(); });
  result = popup->Run();
  delete popup;
  EXPECT_EQ(result, kPopupCancel);
  test::Pump();
  EXPECT_TRUE(p.dlg().ExitRequested());
  EXPECT_TRUE(std::filesystem::exists(store));
}

}  // namespace
}  // namespace nimbrel
