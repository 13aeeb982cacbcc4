// Each step of the pad apply on its own, against the virtual pad: the steps
// before it run first (what they leave is its context), then the step alone.
#include "devices/models/pad_apply_steps.h"

#include <gtest/gtest.h>

#include "models/apply_step_case.h"
#include "models/pad_apply_fixture.h"

namespace nimbrel {
namespace {

using StepCase = test::StepCase<test::PadRig, PadApply, VirtualPadState>;

test::StepLists<PadApply> Lists() { return {PadSteps()}; }

constexpr const char* kRead = "read general data";
constexpr const char* kFill = "fill general data";

const StepCase kCases[] = {
    {kRead, kFullApplyPad, nullptr, {}, false, StepsEnd::kAll, {}, {}, nullptr,
     [](const VirtualPadState& s) { return s.general_writes == 0; },
     [](const PadApply& a) { return a.read[0] == 0x01 && a.read[1] == 0x02; }},
    // Three tries 200 ms apart; the data read stays zeros.
    {kRead, kFullApplyPad, nullptr, {}, true, StepsEnd::kFailed, {200, 200}, {}, "Get general data error, err=0x",
     [](const VirtualPadState& s) { return s.general_writes == 0; },
     [](const PadApply& a) { return a.read == test::General{}; }},
    {kFill, kFullApplyPad, nullptr, {kRead}, false, StepsEnd::kAll, {}, {}, "General(Save):-------------", nullptr,
     [](const PadApply& a) { return a.general == test::kEffectGeneral; }},
    {"send general data", kFullApplyPad, nullptr, {kRead, kFill}, false, StepsEnd::kAll, {20}, {80}, nullptr,
     [](const VirtualPadState& s) { return s.general_writes == 1 && s.general == test::kEffectGeneral; }},
    {"send general data", kFullApplyPad, nullptr, {kRead, kFill}, true, StepsEnd::kFailed, {20, 200, 200}, {},
     "Set general data error, err=0x", [](const VirtualPadState& s) { return s.general_writes == 0; }},
};

TEST(PadApplySteps, EachStepOnItsOwn) {
  for (const StepCase& c : kCases) {
    test::PadRig r;
    test::SetUpEffect(r);
    const ApplyRunner run(&r.sink, &r.pacer, false, r.drv);
    PadApply a{*r.model, *r.pro, *r.drv};
    test::ExpectStep(c, Lists(), run, a, *r.device, r.pacer, r.sink);
  }
}

TEST(PadApplySteps, EveryStepHasACase) { test::ExpectEveryStepHasACase(Lists(), kCases); }

}  // namespace
}  // namespace nimbrel
