/*
 * Tests the apply thread, a worker that StartApplyThread runs over an ApplyRequest block:
 * RequestApply queues flags and returns a ticket, the worker calls the model's Apply with the
 * merged flags, and WaitFor reports that ticket's outcome. FakeModel records what each run saw and
 * can hold a run until Release, so tests can queue more requests while the worker is busy. Fixture
 * builds a store with one selected profile, a library with one macro and one progress window.
 * Start must come before RequestApply, and StopApplyThread ends the worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "devices/models/apply_thread.h"
#include "devices/models/hid_dev.h"
#include "devices/virtual/virtual_hid_access.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "support/recording_events.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::LogCapture;
using test::RecordingPrompts;

// Stands in for the driver; GetHandle returning 0 is the no-device case the tests drive.
class FakeDrv final : public CHidDrv {
 public:
  FakeDrv(HidAccess& a, Pacer& p) : CHidDrv(a, p) {}
  std::uint32_t GetHandle() override { return handle; }
  void ClearHandle() override { handle = 0; }
  // Atomic because the test thread sets it while the worker may be reading it.
  std::atomic<std::uint32_t> handle{7};
};

// Records what each run saw; can hold a run until released.
class FakeModel final : public CHidDev {
 public:
  using CHidDev::CHidDev;
  // Records the run under m, sets running and notifies so WaitRunning can return, then blocks
  // while hold is set; before returning result it posts ApplyProgress{100} to the sink, if there
  // is one.
  int Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) override {
    std::unique_lock lock(m);
    flags.push_back(nFlag.Bits());
    windows.push_back(progress_sink);
    ids.push_back(profile.id.get());
    macro_counts.push_back(m_pMacros ? static_cast<int>(m_pMacros->Count()) : -1);
    // Writes only to the run's macro list, so the test can check that the shared library keeps
    // Buffer_ID 0.
    if (m_pMacros && m_pMacros->Count() > 0) m_pMacros->At(0).Buffer_ID = 9;  // the run's own copy
    running = true;
    cv.notify_all();
    cv.wait(lock, [&] { return !hold; });
    running = false;
    if (progress_sink) progress_sink->Post(ApplyProgress{100});
    return result;
  }
  // Clears hold under the same mutex that Apply waits on, so the notify cannot be missed.
  void Release() {
    std::lock_guard lock(m);
    hold = false;
    cv.notify_all();
  }
  // Returns once a run has recorded itself and is held, so requests made after this wait for a
  // later run.
  void WaitRunning() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return running; });
  }
  std::mutex m;
  std::condition_variable cv;
  bool hold = false;
  bool running = false;
  // Apply's return value: 1 gives kApplied, 0 gives kFailed and one error prompt.
  int result = 1;
  std::vector<std::uint32_t> flags;
  std::vector<EventSink*> windows;
  std::vector<std::uint32_t> ids;
  std::vector<int> macro_counts;
};

struct OneWindow final : ProgressWindows {
  EventSink* FindProgressWindow() override { return window; }
  EventSink* window = nullptr;
};

class StoppedClock final : public TimeOfDayClock {
 public:
  // A fixed time of day, so nothing depends on the real clock.
  TimeOfDay Now() override { return {10, 11, 12, 13}; }
};

struct Fixture {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  RecordingPrompts prompts;
  TestPacer pacer;
  VirtualHidAccess access;
  StoppedClock clock;
  TimeIdMaker ids{pacer, clock};
  test::TempDir dir;
  CProList store{gVar, {dir.path(), dir.path()}, ids};
  MacroLibrary library;
  test::RecordingEvents window;
  OneWindow progress;
  FakeModel model{ModelServices{gVar, desc, prompts, KeyContext{}}, std::make_unique<FakeDrv>(access, pacer)};
  ApplyRequest block;

  // Adds and selects one profile so Current() is set, and adds one macro with kMacroMagic, which
  // the run then counts as 1.
  Fixture() {
    ProfileRecord rec;
    store.NewProfile(rec, "One");
    store.SelectProfile(store.AddProfileCopy(rec)->id);
    StMacro mac = ZeroMacro();
    mac.magic = kMacroMagic;
    mac.MacroID = 0x123;
    library.macros.AddMacro(mac);
    progress.window = &window;
  }
  void Start(DeviceRole device = DeviceRole::kMouse) {
    StartApplyThread(block, model, device, ApplyEnv{gVar, prompts, pacer, &store, &library, &progress});
  }
  // The cast holds because model is built with a FakeDrv.
  FakeDrv& drv() { return static_cast<FakeDrv&>(*model.driver()); }
};

TEST(ApplyThread, FullRequestRunsWithProgressWindowAndClosesIt) {
  Fixture t;
  LogCapture log;
  t.Start();
  const auto ticket = RequestApply(t.block, kFullApplyMouse);
  EXPECT_EQ(t.block.WaitFor(ticket), ApplyOutcome::kApplied);
  ASSERT_EQ(t.model.flags, std::vector<std::uint32_t>{0x802F});
  EXPECT_EQ(t.model.windows[0], &t.window);
  EXPECT_EQ(t.model.ids[0], t.store.Current()->id);
  EXPECT_EQ(t.model.macro_counts[0], 1);
  // The run's copy was numbered, the shared list never.
  EXPECT_EQ(t.library.macros.At(0).Buffer_ID, 0);
  // The ApplyProgress comes from FakeModel; the two ApplyDone events follow it after the run.
  EXPECT_EQ(t.window.Events(), (std::vector<Event>{ApplyProgress{100}, ApplyDone{}, ApplyDone{}}));
  StopApplyThread(t.block);
  EXPECT_TRUE(log.Contains("ApplyThread Start"));
  EXPECT_TRUE(log.Contains("Start Apply: hDevice=0x7, nFlag=0x802f"));
  EXPECT_TRUE(log.Contains("bGoNoDev=0"));
  EXPECT_TRUE(log.Contains("Apply Over"));
  EXPECT_TRUE(log.Contains("thread exit"));
  EXPECT_TRUE(t.prompts.messages().empty());
}

TEST(ApplyThread, QuietRequestsDropTheProgressBit) {
  Fixture t;
  t.Start();
  // The progress bit alone does not bring a window: the model sees only 0x0002 and a null sink.
  EXPECT_EQ(t.block.WaitFor(RequestApply(t.block, ApplyFlags::kProgress | ApplyFlags::kGeneral)), ApplyOutcome::kApplied);
  EXPECT_EQ(t.model.flags, std::vector<std::uint32_t>{0x0002});
  EXPECT_EQ(t.model.windows[0], nullptr);
}

TEST(ApplyThread, FailureTellsTheUserOnce) {
  Fixture t;
  t.model.result = 0;
  t.Start();
  EXPECT_EQ(t.block.WaitFor(RequestApply(t.block, kFullApplyMouse)), ApplyOutcome::kFailed);
  EXPECT_EQ(t.prompts.messages(),
            (std::vector<test::RecordedMessage>{{"Error", "   Update settings failed!      "}}));
}

TEST(ApplyThread, NoDeviceClosesTheWindowUnlessGoWithNoDev) {
  for (int go : {0, 1}) {
    SCOPED_TRACE(go);
    Fixture t;
    // With nGoWithNoDev set, the model runs even though the handle is 0; either way the window's
    // last event is ApplyDone.
    t.gVar.nGoWithNoDev = go;
    t.drv().handle = 0;
    t.Start();
    const auto outcome = t.block.WaitFor(RequestApply(t.block, kFullApplyMouse));
    EXPECT_EQ(outcome, go ? ApplyOutcome::kApplied : ApplyOutcome::kNoDevice);
    EXPECT_EQ(t.model.flags.size(), go ? 1u : 0u);
    const auto posts = t.window.Events();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back(), Event{ApplyDone{}});
  }
}

TEST(ApplyThread, MissingProgressWindowIsSoughtForOneSecond) {
  Fixture t;
  t.progress.window = nullptr;
  t.pacer.ClearWaits();
  t.Start();
  EXPECT_EQ(t.block.WaitFor(RequestApply(t.block, kFullApplyMouse)), ApplyOutcome::kApplied);
  EXPECT_EQ(t.model.windows[0], nullptr);
  // With no window, the worker waits 20 times 50 ms, one second in all, then runs without a sink.
  EXPECT_EQ(t.pacer.waits(), std::vector<int>(20, 50));
}

TEST(ApplyThread, WaitingRequestsAccumulateAndLaterRunsFindNothing) {
  Fixture t;
  t.model.hold = true;
  t.Start();
  RequestApply(t.block, kFullApplyMouse);
  t.model.WaitRunning();
  EXPECT_TRUE(t.block.Busy());
  RequestApply(t.block, ApplyFlags::kGeneral);
  const auto last = RequestApply(t.block, ApplyFlags::kProgress | ApplyFlags::kLiftOff);
  // Waiting flags OR together, and the later request's progress bit is not kept.
  EXPECT_EQ(t.block.PendingFlags(), ApplyFlags::kGeneral | ApplyFlags::kLiftOff);
  t.model.Release();
  EXPECT_EQ(t.block.WaitFor(last), ApplyOutcome::kApplied);
  EXPECT_EQ(t.block.WaitIdle(), ApplyOutcome::kApplied);
  // Three requests, two runs: the second took both waiting requests' flags.
  EXPECT_EQ(t.model.flags, (std::vector<std::uint32_t>{0x802F, 0x0042}));
  EXPECT_FALSE(t.block.Busy());
}

TEST(ApplyThread, ProgressBitSurvivesALaterQuietRequest) {
  Fixture t;
  t.model.hold = true;
  t.Start();
  RequestApply(t.block, ApplyFlags::kKeys);
  t.model.WaitRunning();
  RequestApply(t.block, kFullApplyMouse);
  RequestApply(t.block, ApplyFlags::kPointer);
  // kPointer adds nothing outside kFullApplyMouse, so the merge stays kFullApplyMouse with its
  // progress bit.
  EXPECT_EQ(t.block.PendingFlags(), kFullApplyMouse);
  t.model.Release();
  t.block.WaitIdle();
  EXPECT_EQ(t.model.flags, (std::vector<std::uint32_t>{0x0001, 0x802F}));
}

TEST(ApplyThread, PadFullRequestIsDroppedWhileBusyAndItsWindowCloses) {
  Fixture t;
  t.model.hold = true;
  t.Start(DeviceRole::kPad);
  RequestApply(t.block, ApplyFlags::kGeneral);
  t.model.WaitRunning();
  // A full pad request made while busy gets ticket 0, is not queued, and its window gets ApplyDone
  // at once.
  EXPECT_EQ(RequestApply(t.block, kFullApplyPad), 0u);
  EXPECT_TRUE(t.block.PendingFlags().Empty());
  EXPECT_EQ(t.window.Events(), std::vector<Event>{ApplyDone{}});
  // Other pad requests still queue.
  EXPECT_NE(RequestApply(t.block, ApplyFlags::kKeys), 0u);
  t.model.Release();
  t.block.WaitIdle();
  EXPECT_EQ(t.model.flags, (std::vector<std::uint32_t>{0x0002, 0x0001}));
}

TEST(ApplyThread, StopEndsAnIdleThreadAndLeavesWaitersStopped) {
  Fixture t;
  t.drv().handle = 0;
  t.Start();
  StopApplyThread(t.block);
  EXPECT_EQ(RequestApply(t.block, kFullApplyMouse), 0u);
  // After a stop, waiting on any ticket, here 5, gives kStopped.
  EXPECT_EQ(t.block.WaitFor(5), ApplyOutcome::kStopped);
  // Started again after a stop.
  t.drv().handle = 3;
  // A new handle and a new Start make the block usable again.
  t.Start();
  EXPECT_EQ(t.block.WaitFor(RequestApply(t.block, ApplyFlags::kKeys)), ApplyOutcome::kApplied);
}

TEST(ApplyThread, TheMainThreadMayEditDuringAnApply) {
  Fixture t;
  t.model.hold = true;
  t.Start();
  const auto ticket = RequestApply(t.block, kFullApplyMouse);
  t.model.WaitRunning();
  {
    // Takes the store lock while the run is held; the edits must neither block nor change the run
    // already under way.
    auto lock = t.store.Lock();
    t.store.Current()->Mouse().nCurMode = 2;
    t.library.macros.At(0).MacroID = 0x456;
  }
  t.model.Release();
  EXPECT_EQ(t.block.WaitFor(ticket), ApplyOutcome::kApplied);
}

}  // namespace
}  // namespace nimbrel
