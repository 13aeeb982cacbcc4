// The shown window and other writers of its stores: what a command of
// nimbrelctl (a process of its own, no window lock here) writes comes into
// the window and its pages, and what the window changed and has not saved
// is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "cli/cli.h"
#include "ui/mouse/dpi_dlg.h"
#include "ui/mouse/dpi_grid_dlg.h"
#include "ui_main/window_fixture.h"

namespace nimbrel {
namespace {

int Ctl(std::vector<std::string> words) {
  words.insert(words.begin(), {"--simulate", "--data-dir", (test::SourceDir() / "data").string()});
  std::ostringstream out, err;
  const int code = cli::Main(words, out, err);
  EXPECT_EQ(code, 0) << err.str();
  return code;
}

// Runs the window's events, the folder watch's included, until pred holds
// or a second passed.
bool PumpUntil(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!pred() && std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pred();
}

TEST(WindowStore, OthersWritesComeInAndTheWindowsUnsavedChangeStays) {
  test::WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  ASSERT_TRUE(p.dlg().isVisible());
  ProfileRecord* cur = p.core().store().Current();
  ASSERT_NE(cur, nullptr);
  const int mode = cur->Mouse().nCurMode;
  auto dpi = [&](int level) { return static_cast<int>(p.core().store().Current()->Mouse().mode[mode].dpi[level].nDpiX); };
  CDpiDlg* page = nullptr;
  for (const auto& [slot, pg] : p.dlg().AreaOf(1)->pages)
    if (slot == PageSlot::kMouseDpi) page = dynamic_cast<CDpiDlg*>(pg);
  ASSERT_NE(page, nullptr);

  // A change straight on the record (as a reported level is), not saved.
  const int own = dpi(1) == 1600 ? 2000 : 1600;
  p.core().store().Current()->Mouse().mode[mode].dpi[1].nDpiX = own;

  Ctl({"dpi", "set", "3", "5000"});
  EXPECT_TRUE(PumpUntil([&] { return dpi(2) == 5000; }));
  EXPECT_EQ(page->Tile(2)->DpiX(), 5000);
  EXPECT_EQ(dpi(1), own);

  // A profile added and selected elsewhere is the window's current one.
  Ctl({"profile", "add", "Elsewhere"});
  Ctl({"profile", "select", "Elsewhere"});
  EXPECT_TRUE(PumpUntil([&] { return p.core().store().Current()->Name() == "Elsewhere"; }));
  EXPECT_EQ(p.dlg().Button(CNimbrelDlg::kIdProfileSel)->Caption(), "Elsewhere");
}

// An edit of the window is one read–change–write: it starts from what
// another program wrote, even one it has not taken in yet, and leaves it.
TEST(WindowStore, AnEditStartsFromWhatOthersWrote) {
  test::WindowProgram p;
  p.dlg().prompts().redirect = &p.recorder();
  ASSERT_TRUE(p.Init());
  p.dlg().hide();  // no folder watch: only the edit itself takes in
  Ctl({"profile", "add", "Elsewhere"});
  const int before = p.core().store().Count();
  const EditResult r = p.dlg().services().Edit([](ProfileEditor& e) { return e.SetCurrentMode(1); });
  EXPECT_TRUE(r.stored());
  EXPECT_EQ(p.core().store().Count(), before + 1);
  std::ostringstream out, err;
  cli::Main({"--data-dir", (test::SourceDir() / "data").string(), "profiles"}, out, err);
  EXPECT_NE(out.str().find("Elsewhere"), std::string::npos) << out.str();
  // This window holds no instance lock: status finds none running.
  std::ostringstream status, status_err;
  cli::Main({"--data-dir", (test::SourceDir() / "data").string(), "status"}, status, status_err);
  EXPECT_EQ(status.str().rfind("No window runs.\n", 0), 0u) << status.str();
}

}  // namespace
}  // namespace nimbrel
