/*
 * Runs a device's applies on one worker thread. RequestApply ors flags into the block's pending
 * set, hands out a ticket and wakes Loop. Loop takes all pending flags at once, runs RunOnce, and
 * records through Finish the highest ticket covered and the outcome. WaitFor and WaitIdle block on
 * done_ until finished_ reaches a ticket or the thread stops. Every shared counter and flag is
 * guarded by mutex_. StartApplyThread must run before RequestApply; StopApplyThread (also run by
 * the destructor) sets exit_, joins the thread and marks the block stopped, so later requests
 * return 0.
 */
#include "devices/models/apply_thread.h"

#include <optional>

#include "base/log.h"
#include "devices/hid/drv_vesk.h"
#include "devices/models/hid_dev.h"
#include "model/macro_library.h"
#include "model/profile_store.h"

namespace nimbrel {

namespace {

// The progress window may still be opening when the request arrives: look
// for it up to 20 times, 50 ms apart.
constexpr int kFindTries = 20;
constexpr int kFindWaitMs = 50;
// The pause between the two ApplyDone posts that close the progress window at the end of a run.
constexpr int kCloseAgainWaitMs = 20;

// The body of the error prompt shown when the model's Apply returns 0; the padding spaces are part
// of the text.
const char kUpdateFailed[] = "   Update settings failed!      ";

// The number the log prints for a window: its low 32 address bits.
unsigned WindowNumber(const EventSink* w) {
  // A null window gives 0, so the start log prints hWnd=0x0 when no progress window was found.
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(w) & 0xFFFFFFFFu);
}

}  // namespace

// Built by StartApplyThread from the caller's ApplyEnv. The references stay bound to the caller's
// objects, so those objects must outlive the thread.
struct ApplyRequest::Env {
  const GlobalSettings& gVar;
  UserPrompts& prompts;
  Pacer& pacer;
  const CProList* store;
  const MacroLibrary* macros;
  ProgressWindows* progress;
};

// Gives a readable name for each of the six outcomes; any other value falls through to "?".
const char* ApplyOutcomeName(ApplyOutcome outcome) {
  switch (outcome) {
    case ApplyOutcome::kPending: return "pending";
    case ApplyOutcome::kApplied: return "applied";
    case ApplyOutcome::kIncomplete: return "applied with keys left out";
    case ApplyOutcome::kFailed: return "failed";
    case ApplyOutcome::kNoDevice: return "no device";
    case ApplyOutcome::kStopped: return "stopped";
  }
  return "?";
}

ApplyRequest::ApplyRequest() = default;

// Joins the worker before any member is destroyed, because Loop works on this block.
ApplyRequest::~ApplyRequest() { StopApplyThread(*this); }

bool ApplyRequest::Busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

ApplyFlags ApplyRequest::PendingFlags() const {
  std::lock_guard lock(mutex_);
  return nFlag_;
}

// Ticket 0 (a refused or dropped request) returns at once with last_, because finished_ >= 0
// always holds. A ticket taken by a later batch still passes, because finished_ jumps to the
// highest ticket that batch covered.
ApplyOutcome ApplyRequest::WaitFor(std::uint64_t ticket) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return finished_ >= ticket || stopped_; });
  // When both conditions hold, a finished ticket wins over stopped_.
  return finished_ >= ticket ? last_ : ApplyOutcome::kStopped;
}

ApplyOutcome ApplyRequest::WaitIdle() {
  std::uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    // Takes the latest ticket handed out so far; requests issued after this point are not waited
    // for.
    ticket = issued_;
  }
  return WaitFor(ticket);
}

void ApplyRequest::Close(EventSink* progress_window) {
  if (progress_window != nullptr) progress_window->Post(ApplyDone{});
}

// covered is the issued_ value seen when the run took its flags. finished_ only grows, so a
// smaller value never moves it back. kPending means nothing ran, so last_ keeps the previous
// outcome.
void ApplyRequest::Finish(std::uint64_t covered, ApplyOutcome outcome) {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
    if (covered > finished_) finished_ = covered;
    if (outcome != ApplyOutcome::kPending) last_ = outcome;
  }
  // notify_all is used because several callers may each wait for a different ticket.
  done_.notify_all();
}

void ApplyRequest::Loop() {
  g_pfnLog("ApplyThread Start");
  for (;;) {
    ApplyFlags flags;
    std::uint64_t covered = 0;
    {
      std::unique_lock lock(mutex_);
      // requests_ counts wakes, one per RequestApply. If three requests are all taken by the first
      // wake, the next two wakes find nFlag_ empty.
      wake_.wait(lock, [&] { return exit_ || requests_ > 0; });
      if (exit_) break;
      --requests_;
      flags = nFlag_;
      nFlag_ = {};
      // Every ticket issued so far has its flags in this batch. For example, with tickets 1 to 3
      // posted before the wake, covered is 3 and all three waiters are released by this run.
      covered = issued_;
      taken_ = covered;
      // busy_ stays false on an empty wake, so the pad's busy drop in RequestApply only sees real
      // runs.
      if (!flags.Empty()) busy_ = true;
    }
    if (flags.Empty()) {
      // An earlier run took this request's flags with its own.
      Finish(covered, ApplyOutcome::kPending);
      continue;
    }
    ApplyOutcome outcome = ApplyOutcome::kFailed;
    RunOnce(flags);
    {
      std::lock_guard lock(mutex_);
      // RunOnce leaves its outcome in last_ under the lock; it is read back here and passed on to
      // Finish.
      outcome = last_;
    }
    Finish(covered, outcome);
  }
  g_pfnLog("thread exit");
  {
    std::lock_guard lock(mutex_);
    // stopped_ releases every WaitFor whose ticket will now never be reached.
    stopped_ = true;
  }
  done_.notify_all();
}

void ApplyRequest::RunOnce(ApplyFlags nFlag) {
  Env& env = *env_;
  CHidDrv* drv = model->driver();
  // A handle of 0 stands for no device; with nGoWithNoDev set, the apply goes ahead anyway.
  const std::uint32_t hDevice = drv != nullptr ? drv->GetHandle() : 0;

  EventSink* window = nullptr;
  // Only requests that carry kProgress look for a window; RequestApply clears that bit on
  // everything except a full apply.
  if (nFlag.Has(ApplyFlags::kProgress) && env.progress != nullptr) {
    window = env.progress->FindProgressWindow();
    for (int i = 0; window == nullptr && i < kFindTries; ++i) {
      env.pacer.Wait(kFindWaitMs);
      window = env.progress->FindProgressWindow();
    }
  }
  const int bGoNoDev = env.gVar.nGoWithNoDev;
  g_pfnLog("Start Apply: hDevice=0x%x, nFlag=0x%x, hWnd=0x%x, bGoNoDev=%x", hDevice, static_cast<unsigned>(nFlag.Bits()),
           WindowNumber(window), static_cast<unsigned>(bGoNoDev));

  // With no device and no override, the progress window is closed and kNoDevice is recorded; the
  // model is never called.
  if (hDevice == 0 && bGoNoDev == 0) {
    Close(window);
    std::lock_guard lock(mutex_);
    last_ = ApplyOutcome::kNoDevice;
    return;
  }

  // The run's own copies: the current profile and the macro lists, taken
  // together under the store's lock so that the main thread may go on
  // editing while the device is written.
  std::unique_ptr<ProfileRecord> profile;
  MacroList macros(MacroKind::kMacro);
  MacroList bullets(MacroKind::kBullet);
  std::optional<MouseDeviceState> state;
  {
    // A default-constructed unique_lock owns nothing, so without a store the copies are taken with
    // no lock held.
    std::unique_lock<std::recursive_mutex> lock;
    if (env.store != nullptr) lock = env.store->Lock();
    if (env.store != nullptr) profile = env.store->CopyCurrent();
    // The shared mouse state is copied only when the model's services provide one; otherwise the
    // model is given null.
    if (const MouseDeviceState* shared = model->services().mouseState) state = *shared;
    if (env.macros != nullptr) {
      env.macros->macros.ForEach([&](const StMacro& m) { macros.AddMacro(m); });
      env.macros->bullets.ForEach([&](const StMacro& m) { bullets.AddBullet(m); });
    }
  }
  // With no store, or no current profile, the apply gets a default-constructed ProfileRecord.
  if (!profile) profile = std::make_unique<ProfileRecord>();

  // The lists and the state point at locals of this frame. They are cleared right after Apply, so
  // the model keeps no pointer past this function.
  model->SetApplyLists(&macros, &bullets);
  model->SetApplyState(state ? &*state : nullptr);
  // The count is reset so that KeysLeftOut reflects this run only.
  model->ClearKeysLeftOut();
  const int result = model->Apply(*profile, window, nFlag);
  const int left_out = model->KeysLeftOut();
  model->SetApplyLists(nullptr, nullptr);
  model->SetApplyState(nullptr);

  if (result == 0) env.prompts.MessageBox("Error", kUpdateFailed);
  if (window != nullptr) {
    // ApplyDone is posted twice with a short pause between the posts; with no window, nothing is
    // posted.
    Close(window);
    env.pacer.Wait(kCloseAgainWaitMs);
    Close(window);
  }
  g_pfnLog("Apply Over");
  std::lock_guard lock(mutex_);
  // Failure wins over keys left out: result 0 gives kFailed whatever left_out is. Result 1 with 2
  // keys left out gives kIncomplete.
  last_ = result == 0 ? ApplyOutcome::kFailed : left_out > 0 ? ApplyOutcome::kIncomplete : ApplyOutcome::kApplied;
}

// Any earlier thread is stopped first. Then every counter and flag is reset, so tickets from an
// earlier thread do not carry over.
void StartApplyThread(ApplyRequest& block, CHidDev& model, DeviceRole device, const ApplyEnv& env) {
  StopApplyThread(block);
  {
    std::lock_guard lock(block.mutex_);
    block.window_name = "MyProgressDlg";
    block.model = &model;
    block.device_ = device;
    block.requests_ = 0;
    block.nFlag_ = {};
    block.exit_ = false;
    block.busy_ = false;
    block.stopped_ = false;
    block.issued_ = block.taken_ = block.finished_ = 0;
    block.last_ = ApplyOutcome::kPending;
    block.env_ = std::make_unique<ApplyRequest::Env>(
        ApplyRequest::Env{env.gVar, env.prompts, env.pacer, env.store, env.macros, env.progress});
  }
  // The lambda captures the block by reference, so the block must stay where it is until
  // StopApplyThread joins the thread.
  block.thread_ = std::thread([&block] { block.Loop(); });
}

std::uint64_t RequestApply(ApplyRequest& block, ApplyFlags nFlag) {
  ProgressWindows* progress = nullptr;
  {
    std::lock_guard lock(block.mutex_);
    // Returns 0 when the thread was never started or has already stopped.
    if (block.env_ == nullptr || block.stopped_) return 0;
    const ApplyFlags full = FullApplyFlags(block.device_);
    // Only an exact full apply can be dropped, and only for a family with
    // drops_full_apply_while_busy set while a run is in progress.
    if (nFlag == full && FamilyOf(block.device_).drops_full_apply_while_busy && block.busy_) {
      progress = block.env_->progress;
    } else {
      // Non-full requests lose kProgress before they are or-ed in, so a batch shows a window only
      // if a full apply is part of it.
      block.nFlag_ |= nFlag == full ? nFlag : nFlag.Quiet();
      ++block.requests_;
      ++block.issued_;
      const std::uint64_t ticket = block.issued_;
      // notify_one is enough because only one worker thread waits on wake_.
      block.wake_.notify_one();
      return ticket;
    }
  }
  // The pad is busy: the request is dropped, and the progress pop-up the
  // caller opened for it closes at once.
  if (progress != nullptr) {
    // This runs after mutex_ is released, so FindProgressWindow and Post run without the block's
    // lock held.
    if (EventSink* w = progress->FindProgressWindow()) w->Post(ApplyDone{});
  }
  return 0;
}

// exit_ is only checked between runs, so a running apply finishes first. Requests still pending
// when the thread wakes are never run.
void StopApplyThread(ApplyRequest& block) {
  {
    std::lock_guard lock(block.mutex_);
    block.exit_ = true;
  }
  block.wake_.notify_all();
  if (block.thread_.joinable()) block.thread_.join();
  std::lock_guard lock(block.mutex_);
  // This is set again after the join because a block whose Loop never ran would otherwise leave
  // stopped_ false.
  block.stopped_ = true;
}

}  // namespace nimbrel
