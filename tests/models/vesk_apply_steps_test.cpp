// Each step of the mouse apply on its own, against the virtual mouse: the
// steps before it run first (what they leave is its context), then the step
// alone, and what the mouse holds, the waits, the progress and the log show
// what that one step did.
#include "devices/models/vesk_apply_steps.h"

#include <gtest/gtest.h>

#include "models/apply_step_case.h"
#include "models/keyboard_apply_fixture.h"
#include "models/vesk_apply_fixture.h"

namespace nimbrel {
namespace {

using test::Ev;

using StepCase = test::StepCase<test::MouseRig, MouseApply, VirtualMouseState>;

// The four step lists in apply order; EveryStepHasACase checks that each step named in them has at
// least one case below.
test::StepLists<MouseApply> Lists() {
  return {MouseKeySteps(), MouseDebounceSteps(), MouseModeSteps(), MouseEndSteps()};
}

// A macro on key 2 and a bullet on key 5 of mode 0, debounce choices 1..4
// with hardware values for the first three (choice 1 = 6).
void Keys(test::MouseRig& r) {
  // A macro of two events (press and release of 'A'), which the "macros" case expects to find as
  // count 2 at byte 1 of mouse buffer 1.
  r.macros.AddMacro(test::MouseMacro(0x100, {Ev('A', 0, 1, 10), Ev('A', 0, 0, 10)}));
  r.bullets.AddBullet(test::MouseMacro(0x200, {Ev(252, 0, 0x0203, 30)}));
  r.Assign(0, 2, kKindMacro, 0x100);
  r.Assign(0, 5, kKindBullet, 0x200);
  // Four UI choices but only three hardware values, so a choice can fall outside the hardware
  // list.
  r.desc.Ms.DebounceUi = {1, 2, 3, 4};
  r.desc.Ms.DebounceHw = {5, 6, 7};
  r.Ms().nDebounce = 1;
}

// Named because several cases run this step first to build the buffer numbers the later key steps
// use.
constexpr const char* kBuild = "key matrices and macro buffers";

// Each case gives the step name, the apply flags, an optional rig setup, the steps run first for
// context, whether the mouse fails, how the run must end, the expected waits and progress, a log
// line, and checks on the mouse and on the apply state.
const StepCase kCases[] = {
    {kBuild, ApplyFlags::kKeys, Keys, {}, false, StepsEnd::kAll, {}, {10}, "-------KeyMode2-------", nullptr},
    {"macros", ApplyFlags::kKeys, Keys, {kBuild}, false, StepsEnd::kAll, {20, 22}, {20}, nullptr,
     [](const VirtualMouseState& s) { return s.macros.size() == 1 && s.macros.at(1)[1] == 2; }},
    // Three tries 200 ms apart, then the apply ends without the wait after.
    {"macros", ApplyFlags::kKeys, Keys, {kBuild}, true, StepsEnd::kFailed, {20, 200, 200}, {}, "SetMacro, err=0x",
     [](const VirtualMouseState& s) { return s.macros.empty(); }},
    {"bullets", ApplyFlags::kKeys, Keys, {kBuild}, false, StepsEnd::kAll, {22}, {30}, nullptr,
     [](const VirtualMouseState& s) { return s.macros.size() == 1 && s.macros.count(2) == 1; }},
    {"key matrices", ApplyFlags::kKeys, Keys, {kBuild}, false, StepsEnd::kAll, {22, 22, 22}, {}, nullptr,
     [](const VirtualMouseState& s) {
       // Macro buffer 1 on key 2, bullet buffer 2 (bit 7: a bullet) on key 5.
       return s.matrix_writes == std::array<int, 3>{1, 1, 1} && (s.matrix[0][2] & 0xFFFF) == 0x0170 &&
              ((s.matrix[0][5] >> 8) & 0xFF) == 0x82;
     }},
    {"keys done", ApplyFlags::kGeneral, nullptr, {}, false, StepsEnd::kAll, {}, {40}, nullptr, nullptr},
    {"debounce choice", ApplyFlags::kDebounce,
     [](test::MouseRig& r) {
       // Keys gives a valid setup; nDebounce 9 then overrides its choice with one outside the
       // lists.
       Keys(r);
       // Out of range, so the step logs the default of 3 and leaves the apply's debounce unset
       // rather than choosing a value.
       r.Ms().nDebounce = 9;
     },
     {}, false, StepsEnd::kAll, {}, {}, "nDebounce=9 out of range, DefDebounce=3 is used", nullptr,
     [](const MouseApply& a) { return !a.debounce.has_value(); }},
    {"debounce choice", ApplyFlags::kDebounce, Keys, {}, false, StepsEnd::kAll, {}, {}, nullptr, nullptr,
     [](const MouseApply& a) { return a.debounce == 6; }},
    {"debounce", ApplyFlags::kDebounce, Keys, {"debounce choice"}, false, StepsEnd::kAll, {}, {}, nullptr,
     [](const VirtualMouseState& s) { return s.debounce == 6; }},
    {"debounce sent", ApplyFlags::kDebounce, Keys, {"debounce choice"}, false, StepsEnd::kAll, {20}, {},
     "SetDebounce: 6", nullptr},
    {"debounce only", ApplyFlags::kDebounce, Keys, {}, false, StepsEnd::kDone, {}, {}, nullptr, nullptr},
    {"debounce only", ApplyFlags::kDebounce | ApplyFlags::kGeneral, Keys, {}, false, StepsEnd::kAll, {}, {}, nullptr,
     nullptr},
    {"mode title", kFullApplyMouse, nullptr, {}, false, StepsEnd::kAll, {}, {}, "Writing Mode 1 -----------", nullptr},
    {"pointer settings", ApplyFlags::kPointer, nullptr, {}, false, StepsEnd::kDone, {}, {},
     "ApplySystem: double-click time not supported", nullptr},
    // The command that selects page 1, the driver's own wait, the page.
    {"read general data", ApplyFlags::kGeneral, nullptr, {}, false, StepsEnd::kAll, {30, 20}, {},
     "General(Load):-------------", [](const VirtualMouseState& s) { return s.selected_page == 1; }},
    {"read general data", ApplyFlags::kGeneral, nullptr, {}, true, StepsEnd::kFailed, {30, 200, 200}, {},
     "Get general data error, err=0x", [](const VirtualMouseState& s) { return s.selected_page != 1; }},
    {"sensor check", ApplyFlags::kGeneral, [](test::MouseRig& r) { r.mouse->SetSensorIndex(15); },
     {"read general data"}, false, StepsEnd::kFailed, {}, {}, "Sensor unmatch: dev=0x3389, cfg=0x3360", nullptr},
    {"sensor check", ApplyFlags::kGeneral, nullptr, {"read general data"}, false, StepsEnd::kAll, {}, {}, nullptr,
     nullptr},
    {"lift-off", ApplyFlags::kLiftOff,
     [](test::MouseRig& r) {
       // LOD 3 with LODType 1 makes the lift-off step send its command after one 20 ms wait and
       // end the run as done.
       r.desc.Ms.LOD = 3;
       r.desc.Ms.LODType = 1;
     },
     {}, false, StepsEnd::kDone, {20}, {}, "SetLOD2: nLod=", [](const VirtualMouseState& s) {
       return s.lift_off[0].has_value();
     }},
    {"lift-off", ApplyFlags::kLiftOff,
     [](test::MouseRig& r) {
       // The same setup with a failing mouse: one 20 ms wait, then two 200 ms retry waits, and no
       // lift-off value stored.
       r.desc.Ms.LOD = 3;
       r.desc.Ms.LODType = 1;
     },
     {}, true, StepsEnd::kFailed, {20, 200, 200}, {}, ", err=0x", [](const VirtualMouseState& s) {
       return !s.lift_off[0].has_value();
     }},
    {"fill general data", ApplyFlags::kGeneral, nullptr, {}, false, StepsEnd::kAll, {}, {},
     "General(Save):-------------", nullptr},
    {"general data", ApplyFlags::kGeneral, nullptr, {"read general data", "fill general data"}, false,
     StepsEnd::kAll, {30}, {}, nullptr,
     [](const VirtualMouseState& s) { return s.general_writes[0] == 1 && s.general[0][0] == 0x64; }},
    {"gun colours of the keys", ApplyFlags::kKeys,
     [](test::MouseRig& r) {
       // Key 3 gets special function 175 with a green Param, so the key step logs a SetGunData
       // dump.
       KeyInfo& ki = r.Ms().mode[0].keys[0][3];
       ki.FunID = MakeFunID(kKindSpecial, 175);
       ki.Param = 0x00FF00;
     },
     {kBuild}, false, StepsEnd::kAll, {}, {}, "SetGunData------", nullptr},
    {"gun colours", ApplyFlags::kKeys,
     [](test::MouseRig& r) {
       // The same key again, so that "gun colours", run after "gun colours of the keys", has data
       // to write once.
       KeyInfo& ki = r.Ms().mode[0].keys[0][3];
       ki.FunID = MakeFunID(kKindSpecial, 175);
       ki.Param = 0x00FF00;
     },
     {kBuild, "gun colours of the keys"}, false, StepsEnd::kAll, {20}, {}, nullptr,
     [](const VirtualMouseState& s) { return s.gun_data_writes == 1; }},
    {"mode", ApplyFlags::kGeneral, [](test::MouseRig& r) { r.Ms().nCurMode = 1; }, {}, false, StepsEnd::kAll, {}, {},
     "SetMode nCurMd=0x1", [](const VirtualMouseState& s) { return s.mode == 2; }},
};

TEST(VeskApplySteps, EachStepOnItsOwn) {
  for (const StepCase& c : kCases) {
    // A fresh rig for each case, so no mouse state, waits or log carry over between cases.
    test::MouseRig r;
    if (c.setup) c.setup(r);
    // MouseApply takes the driver by reference as CDrvVesk, so the assert stops the case if the
    // model holds some other driver.
    auto* drv = dynamic_cast<CDrvVesk*>(r.model->driver());
    ASSERT_NE(drv, nullptr);
    // The rig has no event sink of its own, so each case records progress into a new one.
    test::RecordingEvents sink;
    const ApplyRunner run(&sink, &r.pacer, false, drv);
    MouseApply a(*r.model, *drv, *r.pro, c.flags);
    // Started on the apply's own current mode before any step, so per-mode steps run alone still
    // have a mode to work on.
    a.StartMode(a.cur_mode);
    test::ExpectStep(c, Lists(), run, a, *r.mouse, r.pacer, sink);
  }
}

// Fails if any step in Lists() has no case in kCases.
TEST(VeskApplySteps, EveryStepHasACase) { test::ExpectEveryStepHasACase(Lists(), kCases); }

}  // namespace
}  // namespace nimbrel
