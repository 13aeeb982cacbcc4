// The window's side of `nimbrelctl` beside it: requests that arrive on the
// instance socket (on a connection's thread) are carried out here. A
// command runs on that thread with the command line's own code, reading and
// writing the stores under the store lock as nimbrelctl would, and its
// output goes back to nimbrelctl as it is written; whatever
// touches a device or the window's state is handed to the GUI thread (the
// CommandHost side), so the devices keep one writer: the window's hub. One
// command runs at a time; while a pop-up or dialog of the window is open a
// command waits a little, then is answered busy (the open dialog may hold
// on to the profile the command would change).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "app/instance_message.h"
#include "app/single_instance.h"
#include "cli/command_host.h"

namespace nimbrel {

class CNimbrelApp;
class CNimbrelDlg;
class WindowCore;

class CommandDesk final : public cli::CommandHost {
 public:
  // How long a command waits for the window's pop-ups to close.
  static constexpr std::chrono::milliseconds kModalWait{3000};

  CommandDesk(CNimbrelDlg& dlg, WindowCore& core, CNimbrelApp& app);
  ~CommandDesk() override;
  CommandDesk(const CommandDesk&) = delete;
  CommandDesk& operator=(const CommandDesk&) = delete;

  // The instance lock's request handler (kStatus, kRun); any thread but the
  // GUI thread. A command's output goes to send as it is written.
  InstanceMessage Handle(const InstanceMessage& request, const InstanceLock::ReplySink& send);
  // GUI thread, before the window goes: no command starts from now on, and
  // the calls of one running fail at once; returns when it has ended.
  void Close();

  // CommandHost, on the command's thread.
  std::optional<MouseDeviceState> MouseState() override;
  std::optional<ApplyOutcome> Apply(DeviceRole device, ApplyFlags flags, bool reset,
                                    const std::array<int, mouse::kModeCount>* dpi_levels,
                                    ProgressWindows* progress) override;
  bool SendMode(int m) override;
  void ReapplyChanged(bool on) override;
  std::vector<cli::WindowDevice> Devices() override;

 private:
  InstanceMessage Run(const InstanceMessage& request, const InstanceLock::ReplySink& send);
  InstanceMessage Status();
  // Runs fn on the GUI thread and waits for it; false (fn not run) when
  // the desk closes first.
  bool OnGui(const std::function<void()>& fn);
  // GUI thread.
  std::vector<cli::WindowDevice> DevicesNow() const;

  CNimbrelDlg& dlg_;
  WindowCore& core_;
  CNimbrelApp& app_;
  std::mutex run_mutex_;  // one command at a time
  std::mutex state_mutex_;
  std::condition_variable idle_;
  int active_ = 0;  // requests being handled
  std::atomic<bool> closing_{false};
};

}  // namespace nimbrel
