// The workers' events reach the window through the hub's queue, which the
// window takes on its own thread when the queue's descriptor is readable: a
// mouse notification switches the shown mode, a wake-up and a plug-out are
// taken in, a switch key of the combo keyboard selects the key table of the
// second mode. (The progress pop-up's events and a second start's show
// request have tests of their own.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <functional>

#include "devices/device_hub.h"
#include "model/profile_store.h"
#include "support/combo_product.h"
#include "ui/controls/png_btn.h"
#include "window_fixture.h"

namespace nimbrel {
namespace {

using test::WindowProgram;

// Runs the event loop until `done` holds; false after five seconds.
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST(WindowEvents, NotificationResumeAndPlugOutAreTakenInByTheWindow) {
  WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  ASSERT_TRUE(p.dlg().Button(CNimbrelDlg::kIdMode0)->IsChecked());
  test::LogCapture log;

  ASSERT_TRUE(p.core().simulated().mouse->NotifyMode(2));  // the mouse's own mode button
  EXPECT_TRUE(RunUntil([&] { return p.dlg().Button(CNimbrelDlg::kIdMode1)->IsChecked(); }));
  EXPECT_EQ(static_cast<int>(p.core().store().Current()->Mouse().nCurMode), 1);

  p.core().hub()->PostResume();
  EXPECT_TRUE(RunUntil([&] { return log.Contains("DeviceHub: the system resumed"); }));

  ASSERT_TRUE(p.core().hub()->Connected(DeviceRole::kMouse));
  p.core().simulated().mouse->Unplug();
  EXPECT_TRUE(RunUntil([&] { return !p.core().hub()->Connected(DeviceRole::kMouse); }));
}

TEST(WindowEvents, SwitchKeySelectsTheKeyTableOfTheSecondMode) {
  test::TempDir dir;
  const std::filesystem::path product = test::WriteComboProduct(dir.path());
  // The window draws itself with the bundled skin, which the combo's folder leaves out.
  std::filesystem::copy(test::SourceDir() / "data" / "skins", product / "skins",
                        std::filesystem::copy_options::recursive);
  WindowProgram p({}, false, product);
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  ASSERT_NE(p.core().simulated().switch_keyboard, nullptr);
  ASSERT_TRUE(p.core().simulated().switch_keyboard->PressSwitchKey(test::kComboSwitchKeys[2]));
  EXPECT_TRUE(RunUntil([&] { return p.core().store().Current()->Mouse().mode[1].nKeyMode == 2; }));
  EXPECT_TRUE(p.dlg().Button(CNimbrelDlg::kIdMode1)->IsChecked());
}

}  // namespace
}  // namespace nimbrel
