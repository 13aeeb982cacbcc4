// nimbrelctl beside a running window: the window holds the devices and the
// profiles, so a command that changes the stores or talks to a device is
// sent to it over the instance socket, and the window carries it out with
// the same command code, sends the command's output back as it is written
// and ends with its exit code. Read-only commands run here as always. Without a window, this
// process holds the instance lock for the length of such a command, so
// that a window started meanwhile waits for it.
#pragma once

#include <memory>
#include <optional>

#include "cli/cli.h"

namespace nimbrel {
class CNimbrelApp;
class FileInstanceLock;
}

namespace nimbrel::cli {

// Whether the command as given changes the stores or talks to a device (its
// usage and the read-only sub-commands -- list, show, export, status -- do
// not).
bool ChangesStoresOrDevices(const Invocation& inv);

class BesideWindow {
 public:
  // app: the command's start-up, which names the instance and the folders.
  BesideWindow(const Invocation& inv, const CNimbrelApp& app);
  ~BesideWindow();
  BesideWindow(const BesideWindow&) = delete;
  BesideWindow& operator=(const BesideWindow&) = delete;

  // The exit code when the command was carried out by a window or refused
  // on its behalf (printed); none when this process runs it itself (then
  // holding the instance lock when it could take it: TakeLock).
  std::optional<int> Forward();
  std::unique_ptr<FileInstanceLock> TakeLock();

 private:
  const Invocation& inv_;
  const CNimbrelApp& app_;
  std::unique_ptr<FileInstanceLock> lock_;
};

// How long nimbrelctl waits for the next piece of the window's answer to a
// command: its output comes as it is written, so this bounds a silence (an
// apply to a keyboard over hidraw takes seconds without a word), not the
// whole command.
inline constexpr int kForwardReplyTimeoutMs = 300000;

}  // namespace nimbrel::cli
