// The runner of apply steps, with the virtual pad's driver for the error
// code: which steps run, the waits and progress around them, the failure
// line and what GoWithNoDev changes.
#include "devices/models/apply_runner.h"

#include <gtest/gtest.h>

#include "models/pad_apply_fixture.h"

namespace nimbrel {
namespace {

struct Trial {
  bool skip_second = false;
  bool fail_second = false;
  std::vector<int> ran;
};

const ApplyStep<Trial> kSteps[] = {
    {"first", nullptr, 10, [](Trial& t) { t.ran.push_back(1); return true; }, "first failed 0x%x", 30},
    {"second", [](const Trial& t) { return !t.skip_second; }, 20,
     [](Trial& t) { t.ran.push_back(2); return !t.fail_second; }, "second failed 0x%x", 60},
    {"third", nullptr, 0, [](Trial& t) { t.ran.push_back(3); return true; }, nullptr, -1},
};

TEST(ApplyRunner, StepsWaitsProgressAndFailures) {
  struct Case {
    bool skip, fail, go_on, ok;
    std::vector<int> ran, waits;
    std::vector<std::uintptr_t> progress;
    bool failure_logged;
  };
  const Case cases[] = {
      {false, false, false, true, {1, 2, 3}, {10, 20}, {30, 60}, false},
      {true, false, false, true, {1, 3}, {10}, {30}, false},  // a step not needed: no wait, no progress
      {false, true, false, false, {1, 2}, {10, 20}, {30}, true},  // stops at the failure
      {false, true, true, true, {1, 2, 3}, {10, 20}, {30, 60}, true},  // GoWithNoDev goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << c.fail << c.go_on);
    test::PadRig r;
    test::LogCapture log;
    const ApplyRunner run(&r.sink, msg::kApplyProgress, &r.pacer, c.go_on, *r.drv);
    Trial t{c.skip, c.fail, {}};
    EXPECT_EQ(run.Run(std::span<const ApplyStep<Trial>>(kSteps), t), c.ok);
    EXPECT_EQ(t.ran, c.ran);
    EXPECT_EQ(r.pacer.waits(), c.waits);
    EXPECT_EQ(r.sink.values, c.progress);
    EXPECT_EQ(log.Contains("second failed 0x"), c.failure_logged);
  }
}

TEST(ApplyRunner, FinishShowsTheEndOnlyToAWindow) {
  test::PadRig r;
  ApplyRunner(nullptr, msg::kApplyProgress, &r.pacer, false, *r.drv).Finish(500);
  EXPECT_TRUE(r.pacer.waits().empty());
  ApplyRunner(&r.sink, msg::kApplyProgress, &r.pacer, false, *r.drv).Finish(500);
  EXPECT_EQ(r.pacer.waits(), std::vector<int>{500});
  EXPECT_EQ(r.sink.values, std::vector<std::uintptr_t>{100});
}

}  // namespace
}  // namespace nimbrel
