/*
 * Builds a CNimbrelApp for a single command-line run. For commands that change the stores or
 * devices, it either forwards the command to a running window or keeps the instance lock. Open
 * runs the start-up, checks that the data folder was found, then consults BesideWindow. The
 * destructor ends the instance unless the run is hosted, and removes the log observer.
 */
#include "cli/app_session.h"

#include <ostream>

#include "base/log.h"
#include "cli/beside_window.h"
#include "platform/app_platform.h"
#include "platform/instance_lock.h"

namespace nimbrel::cli {

AppSession::AppSession(const Invocation& inv, UserPrompts& prompts)
    : verbose_(inv.options.verbose), hosted_(inv.host != nullptr) {
  if (verbose_) {
    std::ostream* err = inv.err;
    // The observer keeps only the stream pointer, so the destructor removes it before that stream
    // can go away.
    SetLogObserver([err](const std::string& text) { *err << text << "\n"; });
  }
  AppOptions options;
  options.data_dir = inv.options.data_dir;
  options.simulate = inv.options.simulate;
  // The instance lock is taken separately, through BesideWindow, only for commands that need it.
  options.single_instance = false;
  app_ = std::make_unique<CNimbrelApp>(prompts, MakeLinuxAppPlatform(), DefaultStartupHooks(), options);
}

AppSession::~AppSession() {
  // A command the window carries out is no program of its own: its end is
  // not the program's exit in the window's log.
  if (!hosted_) app_->ExitInstance();
  if (verbose_) SetLogObserver(nullptr);
}

std::unique_ptr<AppSession> AppSession::Open(const Invocation& inv, UserPrompts& prompts) {
  std::unique_ptr<AppSession> session(new AppSession(inv, prompts));
  session->app_->InitInstance();
  // Returning null destroys the session, whose destructor still calls ExitInstance and clears the
  // observer.
  if (session->app_->stage() == CNimbrelApp::Stage::kNotStarted) {
    *inv.err << "nimbrelctl: product data folder not found"
             << (inv.options.data_dir ? ": " + inv.options.data_dir->string() : std::string(" (give --data-dir DIR)"))
             << "\n";
    return nullptr;
  }
  if (inv.host == nullptr && ChangesStoresOrDevices(inv)) {
    BesideWindow beside(inv, session->app());
    // A code means the window ran or refused the command. With none, the session keeps
    // BesideWindow's lock object for as long as it lives.
    if (const auto code = beside.Forward()) {
      inv.forwarded_exit = *code;
      return nullptr;
    }
    session->instance_lock_ = beside.TakeLock();
  }
  return session;
}

}  // namespace nimbrel::cli
