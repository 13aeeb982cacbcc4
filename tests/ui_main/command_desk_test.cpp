// nimbrelctl beside the window, in one process: the window holds the
// instance lock with its command desk answering, and nimbrelctl's own main
// runs on a thread of its own, as a second process would, while the test
// pumps the window's events.
#include "ui/main/command_desk.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "cli/cli.h"
#include "platform/instance_lock.h"
#include "ui/mouse/dpi_dlg.h"
#include "ui/mouse/dpi_grid_dlg.h"
#include "ui_main/window_fixture.h"

namespace nimbrel {
namespace {

using test::WindowProgram;

struct Beside {
  WindowProgram p;
  FileInstanceLock lock{p.home().path()};
  std::shared_ptr<CommandDesk> desk;

  Beside() {
    p.dlg().prompts().redirect = &p.recorder();
    EXPECT_TRUE(p.Init());
    EXPECT_EQ(lock.Acquire(p.app().instance_name()), InstanceLock::Result::kAcquired);
    desk = std::make_shared<CommandDesk>(p.dlg(), p.core(), p.app());
    lock.SetRequestHandler(
        [d = desk](const InstanceMessage& m, const InstanceLock::ReplySink& send) { return d->Handle(m, send); });
  }
  ~Beside() {
    desk->Close();
    lock.SetRequestHandler(nullptr);
  }

  struct Result {
    int code;
    std::string out, err;
  };
  // nimbrelctl with these words, on the bundled data and the virtual devices.
  Result Ctl(std::vector<std::string> words, bool simulate = true) {
    words.insert(words.begin(), {"--data-dir", (test::SourceDir() / "data").string()});
    if (simulate) words.insert(words.begin(), "--simulate");
    auto run = std::async(std::launch::async, [words] {
      std::ostringstream out, err;
      const int code = cli::Main(words, out, err);
      return Result{code, out.str(), err.str()};
    });
    while (run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) test::Pump();
    test::Pump();
    return run.get();
  }

  CDpiDlg* DpiPage() {
    for (const auto& [slot, page] : p.dlg().AreaOf(1)->pages)
      if (slot == PageSlot::kMouseDpi) return dynamic_cast<CDpiDlg*>(page);
    return nullptr;
  }
};

TEST(CommandDesk, ForwardedEditIsStoredAppliedAndShown) {
  Beside b;
  auto& mouse = b.p.core().simulated();
  ASSERT_TRUE(mouse.access);
  const ProfileRecord* cur = b.p.core().store().Current();
  ASSERT_NE(cur, nullptr);
  const int mode = cur->Mouse().nCurMode;

  const auto r = b.Ctl({"dpi", "set", "1", "1200", "--apply"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Saved.\nmouse: applied\n");
  // The window's own record and its page show the value, and the store on
  // disk holds it.
  EXPECT_EQ(b.p.core().store().Current()->Mouse().mode[mode].dpi[0].nDpiX, 1200);
  ASSERT_NE(b.DpiPage(), nullptr);
  EXPECT_EQ(b.DpiPage()->Tile(0)->DpiX(), 1200);
  const auto show = b.Ctl({"--json", "status"});
  EXPECT_NE(show.out.find("\"window\": true"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("\"device\": \"mouse\""), std::string::npos);

  // The devices are the window's: listed, not looked for again; an option
  // switched from the command line is followed by the running hub at once.
  const auto devices = b.Ctl({"devices"});
  EXPECT_EQ(devices.code, 0);
  EXPECT_NE(devices.out.find("The window holds the devices:\n  mouse 258a:1007: connected\n"), std::string::npos)
      << devices.out;
  EXPECT_EQ(b.Ctl({"reapply", "on"}).code, 0);
  EXPECT_TRUE(b.p.core().hub()->ReapplyOnArrival());

  // A profile selected from the command line is the window's current one.
  EXPECT_EQ(b.Ctl({"profile", "add", "Second"}).code, 0);
  EXPECT_EQ(b.Ctl({"profile", "select", "Second"}).code, 0);
  EXPECT_EQ(b.p.core().store().Current()->Name(), "Second");
  EXPECT_EQ(b.p.dlg().Button(CNimbrelDlg::kIdProfileSel)->Caption(), "Second");
}

TEST(CommandDesk, RefusesWhatIsNotTheWindowsAndWaitsOutNoDialogForever) {
  Beside b;
  // The other kind of devices: refused, nothing done.
  const auto real = b.Ctl({"dpi", "set", "1", "3000"}, false);
  EXPECT_EQ(real.code, 1);
  EXPECT_NE(real.err.find("the running window works on the virtual devices"), std::string::npos) << real.err;
  // A monitor would be a second reader of the devices.
  EXPECT_EQ(b.Ctl({"monitor", "--seconds", "1"}).code, 1);

  // A pop-up stays open: the command is answered busy after a short wait,
  // and nothing was changed.
  b.p.dlg().SetModalFlag(true);
  const auto busy = b.Ctl({"dpi", "set", "1", "3000"});
  b.p.dlg().SetModalFlag(false);
  EXPECT_EQ(busy.code, 1);
  EXPECT_NE(busy.err.find("is busy: a pop-up or dialog is open"), std::string::npos) << busy.err;
  const int mode = b.p.core().store().Current()->Mouse().nCurMode;
  EXPECT_NE(b.p.core().store().Current()->Mouse().mode[mode].dpi[0].nDpiX, 3000);
  // Once it closed, the same command goes through.
  EXPECT_EQ(b.Ctl({"dpi", "set", "1", "3000"}).code, 0);
  EXPECT_EQ(b.p.core().store().Current()->Mouse().mode[mode].dpi[0].nDpiX, 3000);
}

}  // namespace
}  // namespace nimbrel
