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
    {"first", nullptr, 10, [](Trial& t, int) { t.ran.push_back(1); return true; }, "first failed 0x%x", 30},
    {"second", [](const Trial& t) { return !t.skip_second; }, 20,
     [](Trial& t, int) { t.ran.push_back(2); return !t.fail_second; }, "second failed 0x%x", 60},
    {"third", nullptr, 0, [](Trial& t, int) { t.ran.push_back(3); return true; }, nullptr, -1},
};

TEST(ApplyRunner, StepsWaitsProgressAndFailures) {
  struct Case {
    bool skip, fail, go_on;
    StepsEnd end;
    std::vector<int> ran, waits;
    std::vector<int> progress;
    bool failure_logged;
  };
  const Case cases[] = {
      {false, false, false, StepsEnd::kAll, {1, 2, 3}, {10, 20}, {30, 60}, false},
      {true, false, false, StepsEnd::kAll, {1, 3}, {10}, {30}, false},  // a step not needed: no wait, no progress
      {false, true, false, StepsEnd::kFailed, {1, 2}, {10, 20}, {30}, true},  // stops at the failure
      {false, true, true, StepsEnd::kAll, {1, 2, 3}, {10, 20}, {30, 60}, true},  // GoWithNoDev goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << c.fail << c.go_on);
    test::PadRig r;
    test::LogCapture log;
    const ApplyRunner run(&r.sink, &r.pacer, c.go_on, r.drv);
    Trial t{c.skip, c.fail, {}};
    EXPECT_EQ(run.Run(kSteps, t), c.end);
    EXPECT_EQ(t.ran, c.ran);
    EXPECT_EQ(r.pacer.waits(), c.waits);
    EXPECT_EQ(r.sink.Progress(), c.progress);
    EXPECT_EQ(log.Contains("second failed 0x"), c.failure_logged);
  }
}

// A step over items (buffers, pages): its waits around and between the
// items, the item's number in the failure line, progress once after the
// last; a step that ends the run ("send only this").
struct Items {
  int count = 3;
  int fail_item = -1;
  bool only = false;
  std::vector<int> sent;
};

const ApplyStep<Items> kItemSteps[] = {
    {.name = "items",
     .wait_before = 5,
     .action = [](Items& t, int i) {
       t.sent.push_back(i);
       return i != t.fail_item;
     },
     .failure = "item 0x%X failed, err=0x%x",
     .progress_after = 50,
     .times = [](const Items& t) { return t.count; },
     .wait_after = 7,
     .wait_between = 25,
     .failure_number = [](const Items&, int i) { return 0xC0 + 4 * i; },
     .ends_run = [](const Items& t) { return t.only; }},
    {.name = "after", .action = [](Items& t, int) { t.sent.push_back(99); return true; }, .progress_after = 80},
};

TEST(ApplyRunner, ItemsAndEarlyEnds) {
  struct Case {
    const char* name;
    int count, fail_item;
    bool only, go_on;
    StepsEnd end;
    std::vector<int> sent, waits;
    std::vector<int> progress;
    const char* failure;  // nullptr: none logged
  };
  const Case cases[] = {
      {"three items", 3, -1, false, false, StepsEnd::kAll, {0, 1, 2, 99}, {5, 7, 25, 5, 7, 25, 5, 7}, {50, 80},
       nullptr},
      {"no items: progress all the same", 0, -1, false, false, StepsEnd::kAll, {99}, {}, {50, 80}, nullptr},
      {"second item fails", 3, 1, false, false, StepsEnd::kFailed, {0, 1}, {5, 7, 25, 5}, {}, "item 0xC4 failed"},
      {"second item fails, go on", 3, 1, false, true, StepsEnd::kAll, {0, 1, 2, 99}, {5, 7, 25, 5, 7, 25, 5, 7},
       {50, 80}, "item 0xC4 failed"},
      {"send only this", 1, -1, true, false, StepsEnd::kDone, {0}, {5, 7}, {50}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PadRig r;
    test::LogCapture log;
    const ApplyRunner run(&r.sink, &r.pacer, c.go_on, r.drv);
    Items t{c.count, c.fail_item, c.only, {}};
    EXPECT_EQ(run.Run(kItemSteps, t), c.end);
    EXPECT_EQ(t.sent, c.sent);
    EXPECT_EQ(r.pacer.waits(), c.waits);
    EXPECT_EQ(r.sink.Progress(), c.progress);
    EXPECT_EQ(log.Contains("failed, err=0x"), c.failure != nullptr);
    if (c.failure) {
      EXPECT_TRUE(log.Contains(c.failure));
    }
  }
}

// Without a driver every failure names the error of a missing device.
TEST(ApplyRunner, FailureWithoutADriverNamesNoDevice) {
  test::PadRig r;
  test::LogCapture log;
  Trial t{false, true, {}};
  EXPECT_EQ(ApplyRunner(nullptr, &r.pacer, false, nullptr).Run(kSteps, t), StepsEnd::kFailed);
  char line[32];
  std::snprintf(line, sizeof line, "second failed 0x%x", kErrNoDevice);
  EXPECT_TRUE(log.Contains(line));
}

TEST(ApplyRunner, FinishShowsTheEndOnlyToAWindow) {
  test::PadRig r;
  ApplyRunner(nullptr, &r.pacer, false, r.drv).Finish(500);
  EXPECT_TRUE(r.pacer.waits().empty());
  ApplyRunner(&r.sink, &r.pacer, false, r.drv).Finish(500);
  EXPECT_EQ(r.pacer.waits(), std::vector<int>{500});
  EXPECT_EQ(r.sink.Events(), std::vector<Event>{ApplyProgress{100}});
}

}  // namespace
}  // namespace nimbrel
