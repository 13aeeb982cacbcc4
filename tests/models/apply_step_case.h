// Table tests of apply steps, one step at a time against a virtual device:
// the steps a case names before it run first and make its context, then the
// step runs alone with the device's transfers, the waits and the progress
// cleared, so that what the device saw and holds is that step's alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/models/apply_runner.h"
#include "devices/virtual/virtual_device.h"
#include "support/recording_events.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel::test {

template <class Rig, class Context, class State>
struct StepCase {
  const char* step;
  ApplyFlags flags;
  void (*setup)(Rig&);              // nullptr: the rig as it is
  std::vector<const char*> before;  // the steps that make its context
  bool fail;                        // the device fails from the step's first transfer on
  StepsEnd end;
  std::vector<int> waits;
  std::vector<int> progress;
  const char* log;                                 // a line the step logs; nullptr: none looked for
  bool (*holds)(const State&);                     // what the device holds after; nullptr: no transfer at all
  bool (*leaves)(const Context&) = nullptr;        // what it leaves for the next steps
};

// The step lists of one apply, in the order it runs them.
template <class Context>
using StepLists = std::vector<std::span<const ApplyStep<Context>>>;

template <class Context>
const ApplyStep<Context>* FindStep(const StepLists<Context>& lists, std::string_view name) {
  for (const auto steps : lists) {
    for (const ApplyStep<Context>& step : steps) {
      if (name == step.name) return &step;
    }
  }
  return nullptr;
}

template <class Rig, class Context, class State, class Device>
void ExpectStep(const StepCase<Rig, Context, State>& c, const StepLists<Context>& lists, const ApplyRunner& run,
                Context& a, Device& device, TestPacer& pacer, RecordingEvents& progress) {
  SCOPED_TRACE(testing::Message() << c.step << (c.fail ? ", failing" : "") << ", flags 0x" << std::hex
                                  << c.flags.Bits());
  for (const char* name : c.before) {
    const ApplyStep<Context>* before = FindStep(lists, name);
    ASSERT_NE(before, nullptr) << name;
    ASSERT_EQ(run.Run(std::span(before, 1), a), StepsEnd::kAll) << name;
  }
  const ApplyStep<Context>* step = FindStep(lists, c.step);
  ASSERT_NE(step, nullptr);
  device.ClearTransfers();
  pacer.ClearWaits();
  progress.Clear();
  if (c.fail) device.FailTransfer(1, FaultRepeat::kFromThenOn);
  LogCapture log;

  EXPECT_EQ(run.Run(std::span(step, 1), a), c.end);
  EXPECT_EQ(pacer.waits(), c.waits);
  EXPECT_EQ(progress.Progress(), c.progress);
  if (c.log) {
    EXPECT_TRUE(log.Contains(c.log)) << c.log;
  }
  if (c.holds) {
    EXPECT_TRUE(c.holds(device.State()));
  } else {
    EXPECT_TRUE(device.Transfers().empty());
  }
  if (c.leaves) {
    EXPECT_TRUE(c.leaves(a));
  }
}

// A new step gets its case: every step of the lists is named by a case.
template <class Context, class Cases>
void ExpectEveryStepHasACase(const StepLists<Context>& lists, const Cases& cases) {
  std::set<std::string> tested;
  for (const auto& c : cases) tested.insert(c.step);
  for (const auto steps : lists) {
    for (const ApplyStep<Context>& step : steps) EXPECT_TRUE(tested.count(step.name)) << step.name;
  }
}

}  // namespace nimbrel::test
