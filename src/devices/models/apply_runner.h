// An apply as a list of named steps. Each step says what it needs, the wait
// before its transfer, its action and the log line of its failure, and the
// progress reached after it; the runner owns the waits, the progress
// messages, the failure lines and GoWithNoDev (go on after a failed
// transfer). The early returns that mean "send only this" are the steps'
// conditions.
#pragma once

#include <cstdint>
#include <span>

#include "base/log.h"
#include "base/pacer.h"
#include "app/message_sink.h"
#include "devices/hid/hid_drv.h"

namespace nimbrel {

template <class Context>
struct ApplyStep {
  const char* name;                      // what the step sends or reads
  bool (*needed)(const Context&);        // nullptr: always
  int wait_before;                       // milliseconds before the action, 0 none
  bool (*action)(Context&);              // false: the transfer failed
  const char* failure;                   // its log line, with %x for the error code; nullptr: cannot fail
  int progress_after;                    // posted after the step, -1 none
};

class ApplyRunner {
 public:
  // A failure line names the driver's last error code.
  ApplyRunner(MessageSink* hWnd, std::uint32_t msg, Pacer* pacer, bool go_on, const CHidDrv& drv)
      : hWnd_(hWnd), msg_(msg), pacer_(pacer), go_on_(go_on), drv_(drv) {}

  void Progress(int percent) const {
    if (hWnd_) hWnd_->Post(msg_, static_cast<std::uintptr_t>(percent), 0);
  }
  void Wait(int ms) const {
    if (pacer_ && ms > 0) pacer_->Wait(ms);
  }

  // Runs the steps in order. False when a step failed and GoWithNoDev is
  // off: the apply stops there.
  template <class Context>
  bool Run(std::span<const ApplyStep<Context>> steps, Context& c) const {
    for (const ApplyStep<Context>& step : steps) {
      if (step.needed && !step.needed(c)) continue;
      Wait(step.wait_before);
      if (!step.action(c) && step.failure) {
        g_pfnLog(step.failure, drv_.LastError());
        if (!go_on_) return false;
      }
      if (step.progress_after >= 0) Progress(step.progress_after);
    }
    return true;
  }

  // The end of a run a window follows: 100 %, then the pause that lets it
  // show.
  void Finish(int pause_ms) const {
    if (!hWnd_) return;
    Progress(100);
    Wait(pause_ms);
  }

 private:
  MessageSink* hWnd_;
  std::uint32_t msg_;
  Pacer* pacer_;
  bool go_on_;
  const CHidDrv& drv_;
};

}  // namespace nimbrel
