#include "ui/main/window_program.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "platform/alsa_sound_player.h"
#include "platform/app_platform.h"
#include "platform/instance_lock.h"
#include "ui/controls/skin.h"
#include "ui/main/boot_prompts.h"
#include "ui/main/command_desk.h"
#include "ui/main/nimbrel_dlg.h"
#include "ui/main/window_core.h"
#include "ui/main/window_prompts.h"
#include "ui/tour/tour_runner.h"

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "Usage: nimbrel [--data-dir DIR] [--simulate] [--trace FILE] [--verbose] [--minimized]\n"
    "       nimbrel --tour DIR [--data-dir DIR]\n"
    "       nimbrel --help\n"
    "\n"
    "  --data-dir DIR  the product data folder (cfg.ini, Text/, skins/)\n"
    "  --simulate      use the built-in virtual devices instead of the attached ones\n"
    "  --trace FILE    write every device transfer and wait to FILE\n"
    "  --verbose       show the log on standard error\n"
    "  --minimized     start hidden in the tray\n"
    "  --tour DIR      render every window and pop-up, on each skin and language, into DIR\n";

// SIGTERM and SIGINT write a byte here; the window's loop reads it and runs
// the exit routine (a signal handler may do nothing more).
int g_signal_fds[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_signal_fds[1], &byte, 1);
  errno = saved;
}

class SignalPipe {
 public:
  SignalPipe() {
    if (pipe2(g_signal_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &old_term_);
    sigaction(SIGINT, &action, &old_int_);
    installed_ = true;
  }
  ~SignalPipe() {
    if (installed_) {
      sigaction(SIGTERM, &old_term_, nullptr);
      sigaction(SIGINT, &old_int_, nullptr);
    }
    for (int& fd : g_signal_fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  int Fd() const { return g_signal_fds[0]; }

 private:
  bool installed_ = false;
  struct sigaction old_term_ {};
  struct sigaction old_int_ {};
};

// The executable runs from a folder named 4K: it is the 4K variant already.
bool RunningFrom4KFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  std::string name = self.parent_path().filename().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "4K";
}

}  // namespace

std::optional<ProgramArgs> ParseProgramArgs(const std::vector<std::string>& args, std::string& error) {
  ProgramArgs out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--simulate") {
      out.window.simulate = true;
    } else if (a == "--verbose") {
      out.window.verbose = true;
    } else if (a == "--minimized") {
      out.window.minimized = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      out.data_dir = v;
    } else if (a == "--trace") {
      if (!value(v)) return std::nullopt;
      out.window.trace = v;
    } else if (a == "--tour") {
      if (!value(v)) return std::nullopt;
      out.tour_dir = v;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return out;
}

const char* ProgramUsage() { return kUsage; }

int RunWindowProgram(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto parsed = ParseProgramArgs(args, error);
  if (!parsed) {
    std::fprintf(stderr, "nimbrel: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (parsed->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed->window.verbose) {
    // Each line with the time since start, which is how start-up costs show.
    const auto start = std::chrono::steady_clock::now();
    SetLogObserver([start](const std::string& text) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      std::fprintf(stderr, "[%5lld ms] %s\n", static_cast<long long>(ms), text.c_str());
    });
  }
  if (parsed->tour_dir) {
    // The tour draws offscreen: it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    return RunTour(*parsed->tour_dir, parsed->data_dir);
  }

  // The window's images are blocks of tens to thousands of KB that come and
  // go while pages are built and re-skinned. The C library raises its mmap
  // threshold each time such a block is freed, after which the next ones are
  // carved from the heap and stay there as holes once freed; a fixed
  // threshold hands every large block back to the system when it goes.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  BootPrompts boot;
  AppPlatform platform = MakeLinuxAppPlatform();
  platform.primary_screen_width = []() -> int {
    if (RunningFrom4KFolder()) return 0;  // the 4K variant does not hand over again
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? static_cast<int>(s->geometry().width() * s->devicePixelRatio()) : 0;
  };
  AppOptions options;
  options.data_dir = parsed->data_dir;
  options.simulate = parsed->window.simulate;
  CNimbrelApp app(boot, platform, DefaultStartupHooks(), options);
  if (!app.InitInstance()) {
    const CNimbrelApp::Stage stage = app.stage();
    if (stage == CNimbrelApp::Stage::kNotStarted)
      std::fprintf(stderr, "nimbrel: product data folder not found%s\n",
                   parsed->data_dir ? (": " + parsed->data_dir->string()).c_str() : " (give --data-dir DIR)");
    if (stage == CNimbrelApp::Stage::kAlreadyRunning)
      std::fprintf(stderr, "nimbrel: already running (asked it to show its window)\n");
    if (stage == CNimbrelApp::Stage::kLockBusy)
      std::fprintf(stderr, "nimbrel: %s holds the devices and profiles for a command and did not end within "
                   "%lld seconds; start the window again when it has ended\n", app.LockHolder().c_str(),
                   static_cast<long long>(FileInstanceLock::kCommandWait.count() / 1000));
    if (stage == CNimbrelApp::Stage::kOtherBuild)
      std::fprintf(stderr, "nimbrel: a program of another build holds the devices and profiles (%s); close it, "
                   "then start again\n", app.LockHolder().c_str());
    app.ExitInstance();
    return stage == CNimbrelApp::Stage::kNotStarted || stage == CNimbrelApp::Stage::kLockBusy ||
                   stage == CNimbrelApp::Stage::kOtherBuild
               ? 1
               : 0;
  }
  app.SetMainWndCreated();
  int rc = 0;
  {
    // The window's large images are decoded on a second thread while the
    // rest of the program is set up; the window takes them when it is built.
    std::optional<SkinImageCache> first_images(std::in_place);
    first_images->Prefetch(CNimbrelDlg::FirstImageFiles(MakeSkinContext(app.gVar(), app.szExeDir(), nullptr)));
    // The private font, when the settings name one.
    const GlobalSettings& g = app.gVar();
    if (!g.szFontName.empty()) {
      const fs::path font = app.szExeDir() / "appfont.ttf";
      if (QFontDatabase::addApplicationFont(QString::fromStdString(font.string())) < 0)
        g_pfnLog("AddFontResource failed: %s", font.string().c_str());
    }
    const QIcon icon(QString::fromStdString((app.szExeDir() / "appico.ico").string()));
    if (icon.isNull()) g_pfnLog("Load Icon err=%x", 2u);

    WindowCore core(app, boot, parsed->window);
    if (!core.Open()) {
      std::fprintf(stderr, "nimbrel: cannot write the trace file %s\n",
                   parsed->window.trace ? parsed->window.trace->string().c_str() : "");
      app.ExitInstance();
      return 1;
    }
    AlsaSoundPlayer sound;
    WindowParts parts;
    parts.core = &core;
    parts.sound = &sound;
    parts.tray_available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    parts.open_url = [](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); };
    auto dlg = std::make_unique<CNimbrelDlg>(app, parts);
    if (!icon.isNull()) dlg->setWindowIcon(icon);
    boot.SetTarget(&dlg->prompts());
    InstanceLock* lock = app.instance_lock();
    // A second start asks this one to show its window: the request arrives
    // on the lock's listener thread and is posted to the window.
    QPointer<CNimbrelDlg> target(dlg.get());
    if (lock) lock->SetShowRequestHandler([raw = dlg.get()] { PostCoreEvent(raw, ShowRequest{}); });
    SignalPipe signal_pipe;
    std::unique_ptr<QSocketNotifier> signal_notifier;
    if (signal_pipe.Fd() >= 0) {
      signal_notifier = std::make_unique<QSocketNotifier>(signal_pipe.Fd(), QSocketNotifier::Read);
      QObject::connect(signal_notifier.get(), &QSocketNotifier::activated, dlg.get(), [&dlg] {
        char buf[16];
        while (read(g_signal_fds[0], buf, sizeof buf) > 0) {
        }
        dlg->EndSession();
      });
    }
    QObject::connect(&qapp, &QGuiApplication::commitDataRequest, dlg.get(), [&dlg](QSessionManager&) {
      dlg->EndSession();
    });
    // Commands of nimbrelctl beside the window, once it is ready for them
    // (until then they are answered that the window is starting).
    auto desk = std::make_shared<CommandDesk>(*dlg, core, app);
    const bool built = dlg->Init();
    first_images.reset();
    if (built) {
      // What building the window freed goes back to the system.
      malloc_trim(0);
      if (lock)
        lock->SetRequestHandler([desk](const InstanceMessage& m, const InstanceLock::ReplySink& send) {
          return desk->Handle(m, send);
        });
      rc = qapp.exec();
    } else {
      // The window closes at once (a message was shown); nothing is saved.
      rc = 1;
    }
    // A command still running ends first (its questions to the window are
    // dropped, its calls fail), then the devices go with the window.
    dlg->prompts().Close();
    desk->Close();
    if (lock) lock->SetRequestHandler(nullptr);
    if (lock) lock->SetShowRequestHandler(nullptr);
    boot.SetTarget(nullptr);
    dlg.reset();  // the release order: pages, devices, threads
  }
  app.ExitInstance();
  return rc;
}

}  // namespace nimbrel
