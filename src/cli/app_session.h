// The program's start-up as one command needs it: settings, descriptions,
// texts and the per-user data folder, without the single-instance lock (the
// command line works beside a running window). While a session lives,
// --verbose sends the log to standard error.
#pragma once

#include <memory>

#include "app/nimbrel_app.h"
#include "cli/cli.h"

namespace nimbrel {
class FileInstanceLock;
}

namespace nimbrel::cli {

class AppSession {
 public:
  // Runs the start-up. Prints why and returns nothing when the product data
  // folder cannot be found. prompts must outlive the session.
  //
  // For a command that changes the stores or talks to a device: when a
  // window runs for this product data, the command is sent to it, its
  // output printed, and nothing returned (inv.forwarded_exit holds the
  // window's exit code); otherwise the session holds the instance lock
  // while it lives (beside_window.h).
  static std::unique_ptr<AppSession> Open(const Invocation& inv, UserPrompts& prompts);
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  CNimbrelApp& app() { return *app_; }

 private:
  AppSession(const Invocation& inv, UserPrompts& prompts);

  bool verbose_;
  bool hosted_;
  std::unique_ptr<CNimbrelApp> app_;
  std::unique_ptr<FileInstanceLock> instance_lock_;
};

}  // namespace nimbrel::cli
