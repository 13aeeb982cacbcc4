// An apply as a list of named steps. Each step says what it needs, the wait
// before its transfer, its action and the log line of its failure, and the
// progress reached after it; the runner owns the waits, the progress
// events, the failure lines and GoWithNoDev (go on after a failed
// transfer). The early returns that mean "send only this" are the steps'
// conditions and their ends_run.
//
// A step with `times` runs its action once per item (macro buffers, LED
// pairs, macro pages), with the index; the waits are per item, the progress
// once after the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/log.h"
#include "base/pacer.h"
#include "app/events.h"
#include "devices/hid/hid_drv.h"

namespace nimbrel {

template <class Context>
struct ApplyStep {
  const char* name;                            // what the step sends or reads
  bool (*needed)(const Context&) = nullptr;    // nullptr: always
  int wait_before = 0;                         // milliseconds before each action, 0 none
  bool (*action)(Context&, int item) = nullptr;  // false: the transfer failed; nullptr: nothing to do
  // Its failure's log line with %x for the error code (after the number
  // failure_number gives, when there is one). nullptr: the action says
  // itself why it failed.
  const char* failure = nullptr;
  int progress_after = -1;                     // posted after the step, -1 none
  int (*times)(const Context&) = nullptr;      // how many items; nullptr: one
  int wait_after = 0;                          // after each action that is not the end of the apply
  int wait_between = 0;                        // between two items, not after the last
  int (*failure_number)(const Context&, int item) = nullptr;
  bool (*ends_run)(const Context&) = nullptr;  // true: "send only this", the apply is done after this step
};

// How a run of steps ended.
enum class StepsEnd {
  kAll,     // every step needed ran (failures gone past with GoWithNoDev)
  kDone,    // a step ended the apply early: it is done
  kFailed,  // a transfer failed without GoWithNoDev: the apply failed
};

class ApplyRunner {
 public:
  // A failure line names the driver's last error code (no driver: the
  // error of a device that is not there).
  // No progress sink: no progress window, no progress events.
  ApplyRunner(EventSink* progress_sink, Pacer* pacer, bool go_on, const CHidDrv* drv)
      : progress_sink_(progress_sink), pacer_(pacer), go_on_(go_on), drv_(drv) {}

  // The one place an apply's progress reaches the window.
  void Progress(int percent) const {
    if (progress_sink_) progress_sink_->Post(ApplyProgress{percent});
  }
  void Wait(int ms) const {
    if (pacer_ && ms > 0) pacer_->Wait(ms);
  }

  // Runs the steps in order.
  template <class Context>
  StepsEnd Run(std::span<const ApplyStep<Context>> steps, Context& c) const {
    for (const ApplyStep<Context>& step : steps) {
      if (step.needed && !step.needed(c)) continue;
      const int items = step.times ? step.times(c) : 1;
      for (int item = 0; item < items; ++item) {
        if (item > 0) Wait(step.wait_between);
        Wait(step.wait_before);
        if (step.action && !step.action(c, item)) {
          LogFailure(step, c, item);
          if (!go_on_) return StepsEnd::kFailed;
        }
        Wait(step.wait_after);
      }
      if (step.progress_after >= 0) Progress(step.progress_after);
      if (step.ends_run && step.ends_run(c)) return StepsEnd::kDone;
    }
    return StepsEnd::kAll;
  }
  template <class Context, std::size_t N>
  StepsEnd Run(const ApplyStep<Context> (&steps)[N], Context& c) const {
    return Run(std::span<const ApplyStep<Context>>(steps), c);
  }

  // The end of a run a window follows: 100 %, then the pause that lets it
  // show.
  void Finish(int pause_ms) const {
    if (!progress_sink_) return;
    Progress(100);
    Wait(pause_ms);
  }

 private:
  template <class Context>
  void LogFailure(const ApplyStep<Context>& step, const Context& c, int item) const {
    if (!step.failure) return;
    const int error = drv_ ? drv_->LastError() : kErrNoDevice;
    if (step.failure_number) {
      g_pfnLog(step.failure, step.failure_number(c, item), error);
    } else {
      g_pfnLog(step.failure, error);
    }
  }

  EventSink* progress_sink_;
  Pacer* pacer_;
  bool go_on_;
  const CHidDrv* drv_;
};

}  // namespace nimbrel
