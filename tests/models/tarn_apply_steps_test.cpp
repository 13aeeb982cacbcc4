// Each step of the keyboard apply on its own, against the virtual keyboard:
// the steps before it run first (what they leave is its context), then the
// step alone, and what the keyboard holds, what the step leaves for the next
// ones, the waits, the progress and the log show what that one step did.
#include "devices/models/tarn_apply_steps.h"

#include <gtest/gtest.h>

#include "models/apply_step_case.h"
#include "models/keyboard_apply_fixture.h"

namespace nimbrel {
namespace {

using StepCase = test::StepCase<test::KbRig, KeyboardApply, VirtualTarnState>;

test::StepLists<KeyboardApply> Lists() { return {KeyboardSteps()}; }

void Debug(test::KbRig& r) { r.gVar.nDebug = 1; }
// The per-key effect with three colour groups at LED area 0x20: pairs 0 and 1.
void PerKey(test::KbRig& r) {
  r.Kb().nKbLedEffect() = r.desc.Kb.VorirerIndex;
  r.desc.Kb.VorirerAddr = 0x20;
}
// A macro key and an Fn key (one macro page).
void FullApply(test::KbRig& r) {
  test::SetUpFullApply(r);
  r.macros.AddMacro(test::FullApplyMacro());
}
// Nine macro keys: two macro pages.
void NineMacros(test::KbRig& r) {
  for (int m = 0; m < 9; ++m) {
    r.macros.AddMacro(test::MakeMacro(0x300 + m, {test::Ev('A', 1, 10)}));
    KeyInfo& k = r.Kb().keys[m];
    k.FunID = MakeFunID(kKindMacro, 0);
    k.MacroID = 0x300 + m;
    k.nMatrixInx = m;
  }
}

constexpr const char* kBuild = "key matrix and macros";
constexpr ApplyFlags kLedGroup = ApplyFlags::kKbLedGroup;

const StepCase kCases[] = {
    // The read command, the driver's own wait, the block.
    {"read configuration", ApplyFlags::kGeneral, nullptr, {}, false, StepsEnd::kAll, {20}, {}, nullptr,
     [](const VirtualTarnState& s) { return s.config_writes == 0; },
     [](const KeyboardApply& a) { return a.block != keyboard::TarnConfig{}; }},
    {"read configuration", ApplyFlags::kGeneral, nullptr, {}, true, StepsEnd::kFailed, {200, 200}, {},
     "GetProfile error, err=0x", [](const VirtualTarnState& s) { return s.config_writes == 0; },
     [](const KeyboardApply& a) { return a.block == keyboard::TarnConfig{}; }},
    {"show configuration read", ApplyFlags::kGeneral, Debug, {}, false, StepsEnd::kAll, {}, {}, nullptr,
     nullptr},
    {"configuration cleared", ApplyFlags::kGeneral, nullptr, {"read configuration"}, false, StepsEnd::kAll, {10, 20},
     {}, nullptr, [](const VirtualTarnState& s) { return s.config_writes == 1 && s.config[13] == 0; }},
    {"fill configuration", ApplyFlags::kGeneral, nullptr, {"read configuration"}, false, StepsEnd::kAll, {}, {},
     nullptr, nullptr,
     [](const KeyboardApply& a) { return a.block[0] == 0x11 && a.block[62] == 0x5A && a.block[63] == 0xA5; }},
    {"effect colours", ApplyFlags::kGeneral, nullptr, {}, false, StepsEnd::kAll, {40}, {}, nullptr,
     [](const VirtualTarnState& s) { return s.effect_colour_writes == 1; }},
    {"configuration ready", ApplyFlags::kGeneral, nullptr, {}, false, StepsEnd::kAll, {}, {40}, nullptr, nullptr},
    // 25 ms between the pairs, none after the last.
    {"LED matrices", ApplyFlags::kKbLedMatrix, PerKey, {}, false, StepsEnd::kAll, {25}, {}, nullptr,
     [](const VirtualTarnState& s) {
       return s.led_matrix_writes == 2 && s.led_matrices.count(0x20) == 1 && s.led_matrices.count(0x24) == 1;
     }},
    // Only the current group's pair when only its colours changed.
    {"LED matrices", kLedGroup,
     [](test::KbRig& r) {
       PerKey(r);
       r.Kb().nCurGameGroup = 2;
     },
     {}, false, StepsEnd::kAll, {}, {}, nullptr,
     [](const VirtualTarnState& s) { return s.led_matrix_writes == 1 && s.led_matrices.count(0x24) == 1; }},
    {"LED matrices", ApplyFlags::kKbLedMatrix, PerKey, {}, true, StepsEnd::kFailed, {200, 200}, {},
     "SetLedMatrix(0x20), err=0x", [](const VirtualTarnState& s) { return s.led_matrix_writes == 0; }},
    {kBuild, ApplyFlags::kKeys, FullApply, {}, false, StepsEnd::kAll, {}, {}, "New Assign Buffer_ID= 1", nullptr,
     [](const KeyboardApply& a) { return a.pages == 1 && a.build.matrix[10] == 0x10000100u; }},
    {"macro pages", ApplyFlags::kKeys, NineMacros, {kBuild}, false, StepsEnd::kAll, {25}, {}, "Macro(0xD0):",
     [](const VirtualTarnState& s) {
       return s.macro_page_writes[0] == 1 && s.macro_page_writes[1] == 1 && s.macro_page_writes[2] == 0;
     }},
    {"macro pages", ApplyFlags::kKeys, NineMacros, {kBuild}, true, StepsEnd::kFailed, {200, 200}, {},
     "SetMacroData(cc) error, err=0x", [](const VirtualTarnState& s) { return s.macro_page_writes[0] == 0; }},
    // The combo's switch key B (matrix 1) sends its key-switch code.
    {"switch keys", ApplyFlags::kKeys,
     [](test::KbRig& r) {
       Debug(r);
       r.desc.Ms.KeySwVk = {'B', 0, 0};
     },
     {kBuild}, false, StepsEnd::kAll, {}, {}, "Fn Matrix (Fn Combo key func)", nullptr,
     [](const KeyboardApply& a) { return a.build.matrix[1] == keyboard::TarnSwitchCode('B'); }},
    {"read key matrix", ApplyFlags::kKeys, nullptr, {kBuild}, false, StepsEnd::kAll, {20}, {}, nullptr,
     [](const VirtualTarnState& s) { return s.matrix_writes == 0; },
     [](const KeyboardApply& a) { return a.on_device.has_value(); }},
    {"keyboard's own codes", ApplyFlags::kKeys, nullptr, {kBuild, "read key matrix"}, false, StepsEnd::kAll, {20},
     {}, "bSyncKB", nullptr,
     [](const KeyboardApply& a) { return keyboard::TarnCode(a.wire, 0) == 0x04u; }},
    {"key matrix", ApplyFlags::kKeys, nullptr, {kBuild}, false, StepsEnd::kAll, {10}, {}, "FwMatrix--------",
     [](const VirtualTarnState& s) { return s.matrix_writes == 1 && s.MatrixCode(0) == 0x04u; }},
    {"key matrix", ApplyFlags::kKeys, nullptr, {kBuild}, true, StepsEnd::kFailed, {200, 200}, {},
     "SetKeyMatrix error, err=0x", [](const VirtualTarnState& s) { return s.matrix_writes == 0; }},
    {"configuration", ApplyFlags::kGeneral, Debug, {"read configuration", "fill configuration"}, false,
     StepsEnd::kAll, {10}, {}, nullptr,
     [](const VirtualTarnState& s) { return s.config_writes == 1 && s.config[0] == 0x11; }},
};

TEST(TarnApplySteps, EachStepOnItsOwn) {
  for (const StepCase& c : kCases) {
    test::KbRig r;
    if (c.setup) c.setup(r);
    const KbApplyIo io = r.Io();
    const ApplyRunner run(io.progress_sink, io.pacer, false, io.drv);
    KeyboardApply a(*r.model, *r.pro, io, c.flags);
    test::ExpectStep(c, Lists(), run, a, *r.device, r.pacer, r.sink);
  }
}

// Without a driver every transfer fails as on a keyboard that is not there.
TEST(TarnApplySteps, WithoutADriverTheErrorIsNoDevice) {
  test::KbRig r;
  KbApplyIo io = r.Io();
  io.drv = nullptr;
  const ApplyRunner run(io.progress_sink, io.pacer, false, io.drv);
  KeyboardApply a(*r.model, *r.pro, io, ApplyFlags::kGeneral);
  test::LogCapture log;
  EXPECT_EQ(run.Run(std::span(test::FindStep(Lists(), "configuration"), 1), a), StepsEnd::kFailed);
  EXPECT_TRUE(log.Contains("SetProfile error, err=0x13"));
}

TEST(TarnApplySteps, EveryStepHasACase) { test::ExpectEveryStepHasACase(Lists(), kCases); }

}  // namespace
}  // namespace nimbrel
