// nimbrelctl beside the window, in one process: the window holds the
// instance lock with its command desk answering, and nimbrelctl's own main
// runs on a thread of its own, as a second process would, while the test
// pumps the window's events.
#include "ui/main/command_desk.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

#include "cli/cli.h"
#include "platform/instance_lock.h"
#include "support/instance_wire.h"
#include "ui/mouse/dpi_dlg.h"
#include "ui/mouse/dpi_grid_dlg.h"
#include "ui_main/window_fixture.h"

namespace nimbrel {
namespace {

using test::WindowProgram;

// Text that one thread writes and another reads while it grows, as
// nimbrelctl's standard output fills while the window's command runs.
class SharedText final : public std::streambuf {
 public:
  std::string Text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mutex_);
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// A hook in the window's GUI thread: once a command of nimbrelctl has
// started, the first call it makes on the GUI thread (an apply, or the
// update at its end) is held until `release` says so. While it is held the
// command cannot end, so whatever nimbrelctl received meanwhile came while
// the command ran.
class HoldCommand final : public QObject {
 public:
  HoldCommand(QObject& window, const test::LogCapture& log, std::function<bool()> release)
      : window_(window), log_(log), release_(std::move(release)) {
    window_.installEventFilter(this);
  }
  ~HoldCommand() override { window_.removeEventFilter(this); }
  bool held() const { return held_; }
  bool released() const { return released_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (held_ || event->type() != QEvent::MetaCall || !log_.Contains("Command of nimbrelctl: ")) return false;
    held_ = true;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(released_ = release_()) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  }

 private:
  QObject& window_;
  const test::LogCapture& log_;
  std::function<bool()> release_;
  bool held_ = false;
  bool released_ = false;
};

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
  // nimbrelctl with these words, on the bundled data and the virtual devices;
  // its standard output goes to out_text as it comes.
  Result Ctl(std::vector<std::string> words, bool simulate = true, SharedText* out_text = nullptr) {
    words.insert(words.begin(), {"--data-dir", (test::SourceDir() / "data").string()});
    if (simulate) words.insert(words.begin(), "--simulate");
    auto run = std::async(std::launch::async, [words, out_text] {
      SharedText own;
      std::ostream out(out_text ? out_text : &own);
      std::ostringstream err;
      const int code = cli::Main(words, out, err);
      return Result{code, (out_text ? out_text : &own)->Text(), err.str()};
    });
    while (run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) test::Pump();
    test::Pump();
    return run.get();
  }
  // A kRun request as nimbrelctl sends it for these words.
  RunRequest Request(std::vector<std::string> argv) {
    auto canonical = [](const std::filesystem::path& p) { return std::filesystem::weakly_canonical(p).string(); };
    return RunRequest{canonical(p.app().szExeDir()), canonical(p.app().szDataDir()), true, false, std::move(argv)};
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

// The window sends a command's output as the command writes it: "Saved."
// reaches nimbrelctl while the command still waits for its apply.
TEST(CommandDesk, OutputReachesNimbrelctlWhileTheCommandRuns) {
  Beside b;
  test::LogCapture log;
  SharedText out;
  HoldCommand hold(b.p.dlg(), log, [&] { return out.Text() == "Saved.\n"; });
  const auto r = b.Ctl({"dpi", "set", "1", "2000", "--apply"}, true, &out);
  EXPECT_TRUE(hold.held());
  EXPECT_TRUE(hold.released()) << "nimbrelctl had \"" << out.Text() << "\" while the command waited";
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Saved.\nmouse: applied\n");
}

// --json gives the same bytes whether the window carries a command out or
// nimbrelctl runs it itself. nimbrelctl runs the listings itself, so the
// listing is sent to the window here as a forwarded command is.
TEST(CommandDesk, JsonOutputIsTheSameWithAndWithoutTheWindow) {
  Beside b;
  RunRequest request = b.Request({"dpi", "list"});
  request.json = true;
  std::string out, err;
  auto client = std::async(std::launch::async, [&] {
    FileInstanceLock ctl(b.p.home().path(), "command", "nimbrelctl dpi list");
    return ctl.Ask(b.p.app().instance_name(), EncodeRunRequest(request), 10000, nullptr,
                   [&](const InstanceMessage& m) {
                     const auto c = DecodeOutputChunk(m);
                     if (c) (c->stream == OutputStream::kOut ? out : err) += c->bytes;
                     return c.has_value();
                   });
  });
  while (client.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) test::Pump();
  const auto reply = client.get();
  ASSERT_TRUE(reply);
  ASSERT_TRUE(DecodeRunReply(*reply));
  EXPECT_EQ(DecodeRunReply(*reply)->exit_code, 0) << err;
  const auto own = b.Ctl({"--json", "dpi", "list"});
  EXPECT_EQ(own.code, 0);
  EXPECT_NE(out.find("\"levels\""), std::string::npos) << out;
  EXPECT_EQ(out, own.out);
  EXPECT_EQ(err, own.err);
}

// An apply carried out by the window shows the same progress bar, as it
// goes, as one nimbrelctl runs itself: the window's progress pop-up stays
// shut, the user is at the terminal.
TEST(CommandDesk, ApplyShowsTheSameProgressWithAndWithoutTheWindow) {
  Beside b;
  const auto forwarded = b.Ctl({"apply", "--device", "mouse"});
  b.lock.Release();
  const auto own = b.Ctl({"apply", "--device", "mouse"});
  ASSERT_EQ(b.lock.Acquire(b.p.app().instance_name()), InstanceLock::Result::kAcquired);
  EXPECT_EQ(forwarded.code, 0) << forwarded.err;
  EXPECT_EQ(forwarded.out, "mouse: applied\n");
  // The bar redraws itself on the terminal: its carriage returns pass.
  EXPECT_NE(forwarded.err.find("\r[####################] 100%\n"), std::string::npos) << forwarded.err;
  EXPECT_EQ(forwarded.out, own.out);
  EXPECT_EQ(forwarded.err, own.err);
  EXPECT_EQ(b.p.dlg().FindProgressWindow(), nullptr);
}

// A window of another build holds the lock: nimbrelctl says so at once,
// sends it no command, and does not take it for no window.
TEST(CommandDesk, AWindowOfAnotherBuildIsNamedAndNotAsked) {
  Beside b;
  b.lock.Release();
  Beside::Result edit, status;
  {
    test::OldVersionHolder old(b.p.home().path(), b.p.app().instance_name());
    edit = b.Ctl({"dpi", "set", "1", "2000"});
    status = b.Ctl({"status"});
  }
  ASSERT_EQ(b.lock.Acquire(b.p.app().instance_name()), InstanceLock::Result::kAcquired);
  const std::string said = "comes from another build (it speaks instance protocol version 1, this program version " +
                           std::to_string(kInstanceProtocolVersion) + "); ";
  EXPECT_EQ(edit.code, 1);
  EXPECT_NE(edit.err.find(said + "use the nimbrelctl of its build, or close it; nothing was done\n"), std::string::npos)
      << edit.err;
  EXPECT_EQ(edit.out, "");
  EXPECT_EQ(status.code, 1);
  EXPECT_NE(status.err.find(said + "its state cannot be read\n"), std::string::npos) << status.err;
  EXPECT_EQ(status.out, "");
}

// nimbrelctl goes away after the first line (Ctrl-C): the command runs to
// its end in the window, what it writes later is dropped and logged, and
// the window serves the next command.
TEST(CommandDesk, NimbrelctlThatGoesAwayLeavesTheCommandWhole) {
  Beside b;
  test::LogCapture log;
  std::atomic<bool> gone{false};
  HoldCommand hold(b.p.dlg(), log, [&] { return gone.load(); });
  auto client = std::async(std::launch::async, [&] {
    FileInstanceLock ctl(b.p.home().path(), "command", "nimbrelctl dpi set");
    std::string first;
    ctl.Ask(b.p.app().instance_name(), EncodeRunRequest(b.Request({"dpi", "set", "1", "2500", "--apply"})), 10000,
            nullptr, [&](const InstanceMessage& m) {
              if (const auto c = DecodeOutputChunk(m)) first = c->bytes;
              return false;  // and the connection closes
            });
    gone = true;
    return first;
  });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!log.Contains("Command of nimbrelctl dpi set ended; ") && std::chrono::steady_clock::now() < give_up)
    test::Pump();
  EXPECT_EQ(client.get(), "Saved.\n");
  EXPECT_TRUE(hold.held());
  EXPECT_TRUE(log.Contains("Command of nimbrelctl dpi set, send err=32: the peer went away, the rest of the output is "
                           "dropped"));
  const int mode = b.p.core().store().Current()->Mouse().nCurMode;
  EXPECT_EQ(b.p.core().store().Current()->Mouse().mode[mode].dpi[0].nDpiX, 2500);
  const auto next = b.Ctl({"dpi", "set", "1", "1000"});
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_EQ(b.p.core().store().Current()->Mouse().mode[mode].dpi[0].nDpiX, 1000);
}

}  // namespace
}  // namespace nimbrel
