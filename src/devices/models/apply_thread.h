// The apply thread: one per device. Pages and the main window never call a
// model's Apply themselves; they post a request with a set of flags
// (RequestApply) and the device's thread runs the apply, shows progress in
// the progress window and tells the user when it failed.
//
//   ApplyRequest mouse_block;
//   StartApplyThread(mouse_block, *models.mouse, DeviceRole::kMouse, env);
//   auto ticket = RequestApply(mouse_block, kFullApplyMouse);
//   ApplyOutcome done = mouse_block.WaitFor(ticket);   // command line, tests
//   StopApplyThread(mouse_block);                      // also the destructor
//
// Requests accumulate: the flags of requests that wait are or-ed together
// and the next run takes them all, so a quiet change posted while another
// request waits is never lost. Every request still wakes the thread once; a
// run that finds nothing pending does nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/events.h"
#include "base/pacer.h"
#include "base/user_prompts.h"
#include "descriptions/global_settings.h"
#include "devices/device_families.h"
#include "model/apply_flags.h"
#include "model/macro_list.h"
#include "model/profile_record.h"

namespace nimbrel {

class CHidDev;
class CProList;
struct MacroLibrary;

// The progress window as the apply sees it. The window that asked for the
// apply (the main window's Apply button, the command line) opens its
// progress window and hands it over through this seam; the apply thread
// never looks a window up by title and never creates one.
class ProgressWindows {
 public:
  virtual ~ProgressWindows() = default;
  // The progress window that is open now, or none. The thread asks again
  // for up to a second while the window is on its way. It takes the run's
  // ApplyProgress events and, at the end, ApplyDone.
  virtual EventSink* FindProgressWindow() = 0;
};

// What every apply thread uses. All must outlive the thread.
struct ApplyEnv {
  const GlobalSettings& gVar;
  UserPrompts& prompts;
  Pacer& pacer;
  // The current profile is copied from the store under its lock when a run
  // starts. None: the apply sees a profile without id and fails.
  const CProList* store = nullptr;
  // The macro and bullet lists; each run takes its own copies under the
  // store's lock (whoever edits the lists holds that lock too). None: empty
  // lists.
  const MacroLibrary* macros = nullptr;
  // None: no progress window ever (requests with kProgress run without one).
  ProgressWindows* progress = nullptr;
};

// How a run ended.
enum class ApplyOutcome {
  kPending,   // not run yet
  kApplied,   // the model's Apply returned 1
  kIncomplete,  // sent, but keys that cannot be sent were left out (the user was told)
  kFailed,    // the model's Apply returned 0 (the user was told)
  kNoDevice,  // no device and GoWithNoDev not set: nothing was sent
  kStopped,   // the thread ended before the request ran
};
const char* ApplyOutcomeName(ApplyOutcome outcome);

// One device's request block.
class ApplyRequest {
 public:
  ApplyRequest();
  ~ApplyRequest();  // stops and joins the thread
  ApplyRequest(const ApplyRequest&) = delete;
  ApplyRequest& operator=(const ApplyRequest&) = delete;

  std::string window_name = "MyProgressDlg";
  CHidDev* model = nullptr;

  // 1 while an apply runs.
  bool Busy() const;
  // The flags waiting for the next run.
  ApplyFlags PendingFlags() const;
  // The outcome of the run that took the flags of request `ticket`; waits
  // for it. kStopped when the thread ends first.
  ApplyOutcome WaitFor(std::uint64_t ticket);
  // Waits until every request made so far has run; the last outcome.
  ApplyOutcome WaitIdle();

 private:
  friend void StartApplyThread(ApplyRequest&, CHidDev&, DeviceRole, const ApplyEnv&);
  friend std::uint64_t RequestApply(ApplyRequest&, ApplyFlags);
  friend void StopApplyThread(ApplyRequest&);
  struct Env;

  void Loop();
  void RunOnce(ApplyFlags nFlag);
  void Close(EventSink* progress_window);
  void Finish(std::uint64_t covered, ApplyOutcome outcome);

  DeviceRole device_ = DeviceRole::kMouse;
  std::unique_ptr<Env> env_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // requests and the exit signal
  std::condition_variable done_;  // finished runs
  int requests_ = 0;              // the semaphore's count
  ApplyFlags nFlag_;              // pending flags, or-ed
  bool exit_ = false;
  bool busy_ = false;
  bool stopped_ = false;
  std::uint64_t issued_ = 0;   // tickets handed out
  std::uint64_t taken_ = 0;    // highest ticket whose flags a run has taken
  std::uint64_t finished_ = 0; // highest ticket whose run has ended
  ApplyOutcome last_ = ApplyOutcome::kPending;
  std::thread thread_;
};

// Starts the device's thread. The block must be idle (never started, or
// stopped).
void StartApplyThread(ApplyRequest& block, CHidDev& model, DeviceRole device, const ApplyEnv& env);
// Posts a request. A full apply keeps its progress bit; every other
// request is quiet (kProgress cleared). The pad's full apply is dropped while
// the pad's block is busy, and the progress window it opened is closed at
// once (returns 0 then). Otherwise the request's ticket for WaitFor.
std::uint64_t RequestApply(ApplyRequest& block, ApplyFlags nFlag);
// Signals the thread to end and joins it; a running apply finishes first.
void StopApplyThread(ApplyRequest& block);

}  // namespace nimbrel
