// The keyboard pulled out in the middle of an apply, through the kernel: the
// apply thread's run fails at the next transfer with that step's log line
// and the user is told, without waiting on the gone device; the removal and
// the arrival then go through the hot-plug handler, which finds the keyboard
// again, and the same apply lands whole.
#include <gtest/gtest.h>

#include <chrono>

#include "devices/hid/device_change.h"
#include "devices/models/apply_thread.h"
#include "hid/events_fixtures.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "models/keyboard_apply_fixture.h"
#include "vm/vm_fixture.h"

namespace nimbrel {
namespace {

using Clock = std::chrono::steady_clock;

using UnplugApplyVm = vm::VmTest;

TEST_F(UnplugApplyVm, KeyboardFailsCleanlyThenIsFoundAgainAndApplies) {
  VirtualTarnKeyboard& keyboard = *vm.set.tarn;
  test::KbRig r(vm.set.tarn, &vm.access);
  test::SetUpFullApply(r);

  // The apply thread takes the current profile from the store and the
  // macros from the library, as the Apply button's request does. The store
  // never reaches its folders here (and a temporary folder's random name
  // would wait for the freshly booted guest's random pool).
  LocalClock clock;
  TimeIdMaker ids{r.pacer, clock};
  CProList store{r.gVar, {}, ids};
  store.SelectProfile(store.AddProfileCopy(*r.pro)->id);
  MacroLibrary library;
  library.macros.AddMacro(test::FullApplyMacro());
  ApplyRequest block;
  StartApplyThread(block, *r.model, DeviceRole::kKeyboard,
                   ApplyEnv{r.gVar, r.prompts, r.pacer, &store, &library, nullptr});

  // Out right after the effect colours (their 40 ms wait): the macro page
  // is the next transfer.
  bool unplugged = false;
  r.pacer.SetWaitHook([&](int, int ms) {
    if (ms == 40 && !unplugged) unplugged = vm.Unplug(keyboard);
  });
  test::LogCapture log;
  const auto started = Clock::now();
  EXPECT_EQ(block.WaitFor(RequestApply(block, kFullApplyKeyboard)), ApplyOutcome::kFailed);
  // No request was left waiting for an answer: that would take the
  // kernel's 5 s timeout. The bound leaves room for a busy emulated guest.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(4500));
  ASSERT_TRUE(unplugged);
  EXPECT_TRUE(log.Contains("SetMacroData(cc) error, err=0x"));
  EXPECT_FALSE(log.Contains("SetKeyMatrix error"));  // the run ended at the failed step
  EXPECT_EQ(r.prompts.messages(),
            (std::vector<test::RecordedMessage>{{"Error", "   Update settings failed!      "}}));
  EXPECT_EQ(keyboard.State().macro_page_writes[0], 0);
  r.pacer.SetWaitHook(nullptr);

  // The hot-plug handler: the removal releases the handles, the arrival
  // finds the keyboard on its new node.
  DeviceChangeConfig change;
  change.keyboard = {keyboard.vendor_id(), keyboard.product_id()};
  change.KbFw = 20;
  PlugDrivers drivers;
  drivers.keyboard = r.drv;
  test::RecordingView view;
  const std::string name = DeviceMatchText(keyboard.vendor_id(), keyboard.product_id());
  OnDeviceChange(false, name, change, drivers, r.pacer, view);
  EXPECT_EQ(r.drv->GetHandle(), 0u);
  ASSERT_TRUE(vm.Plug(keyboard));
  OnDeviceChange(true, name, change, drivers, r.pacer, view);
  EXPECT_NE(r.drv->GetHandle(), 0u);
  EXPECT_EQ(view.plugs, (std::vector<std::string>{"out " + name, "in " + name}));

  // The same request again: everything arrives, the configuration block
  // once more before and after (one write landed before the unplug).
  EXPECT_EQ(block.WaitFor(RequestApply(block, kFullApplyKeyboard)), ApplyOutcome::kApplied);
  StopApplyThread(block);
  test::ExpectFullApplyState(keyboard.State());
  EXPECT_EQ(keyboard.State().config_writes, 3);
  EXPECT_EQ(r.prompts.messages().size(), 1u);
}

}  // namespace
}  // namespace nimbrel
