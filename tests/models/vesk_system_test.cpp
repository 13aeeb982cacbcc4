// The pointer settings of a mouse mode (request 0x0008) through the desktop
// seam, and the mouse's apply on its own thread beside a main thread that
// edits.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/models/apply_thread.h"
#include "model/macro_library.h"
#include "model/profile_store.h"
#include "models/vesk_apply_fixture.h"

namespace nimbrel {
namespace {

using test::Ev;
using test::LogCapture;
using Rig = test::MouseRig;

StMacro Macro(std::uint32_t id, std::initializer_list<MacroEvent> events) { return test::MouseMacro(id, events); }

// A desktop that has some of the pointer settings: the values that differ
// are set, the rest is logged as not supported, one line per setting.
class FakePointer final : public PointerSettings {
 public:
  std::optional<int> Get(PointerSetting s) override {
    const auto it = values.find(s);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool Set(PointerSetting s, int value) override {
    if (!values.count(s) || refuse == s) return false;
    sets.emplace_back(s, value);
    values[s] = value;
    return true;
  }
  std::map<PointerSetting, int> values;
  std::optional<PointerSetting> refuse;
  std::vector<std::pair<PointerSetting, int>> sets;
};

TEST(VeskApplySystem, PointerSettingsGoToTheDesktopWhereItHasThem) {
  struct Case {
    const char* name;
    bool backend;
    std::vector<std::pair<PointerSetting, int>> sets;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no desktop backend", false, {},
       {"ApplySystem: double-click time not supported", "ApplySystem: wheel scroll lines not supported",
        "ApplySystem: enhance pointer precision not supported", "ApplySystem: pointer speed not supported",
        "ApplySystem: pointer trails not supported"}},
      {"desktop with speed, double-click and precision", true,
       {{PointerSetting::kDoubleClickTime, 480}, {PointerSetting::kSpeed, 14}},
       {"ApplySystem: double-click time=480", "ApplySystem: wheel scroll lines not supported",
        "ApplySystem: pointer speed=14", "ApplySystem: pointer trails not supported"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.desc.Ms.ShowSYS = 1;
    FakePointer pointer;
    pointer.values = {{PointerSetting::kDoubleClickTime, 550},
                      {PointerSetting::kEnhancePrecision, 1},
                      {PointerSetting::kSpeed, 10}};
    if (c.backend) r.model->SetPointerSettings(&pointer);
    MouseModeBlock& block = r.Ms().mode[r.Ms().nCurMode];
    block.nDblClickTime = 480;
    block.nMoveSpeed = 14;
    block.bEnhancePrecision = 1;  // already so: not set again
    const int transfers = r.mouse->TransferCount();
    LogCapture log;
    ASSERT_EQ(r.Apply(ApplyFlags::kPointer), 1);
    EXPECT_EQ(pointer.sets, c.sets);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_EQ(r.mouse->TransferCount(), transfers);  // the pointer request sends nothing to the mouse
  }
}

TEST(VeskApplySystem, PointerSettingTheDesktopRefusesIsLogged) {
  Rig r;
  FakePointer pointer;
  pointer.values = {{PointerSetting::kSpeed, 10}};
  pointer.refuse = PointerSetting::kSpeed;
  r.model->SetPointerSettings(&pointer);
  r.Ms().mode[r.Ms().nCurMode].nMoveSpeed = 4;
  LogCapture log;
  ASSERT_EQ(r.Apply(ApplyFlags::kPointer), 1);
  EXPECT_TRUE(log.Contains("ApplySystem: pointer speed=4 failed"));
}

class StoppedClock final : public TimeOfDayClock {
 public:
  TimeOfDay Now() override { return {10, 11, 12, 13}; }
};

// The mouse's apply on its own thread, requested again and again while the
// main thread edits the current profile and the macro lists under the
// store's lock: each run works on its copies (the ThreadSanitizer run of
// these tests finds any read of the shared records).
TEST(VeskApplySystem, RunsOnItsThreadWhileTheMainThreadEdits) {
  MacroLibrary library;
  Rig r;
  StoppedClock clock;
  TimeIdMaker ids{r.pacer, clock};
  test::TempDir dir;
  CProList store{r.gVar, {dir.path(), dir.path()}, ids};
  library.macros.AddMacro(Macro(0x100, {Ev('A', 0, 1, 10), Ev('A', 0, 0, 10)}));
  library.bullets.AddBullet(Macro(0x200, {Ev(252, 0, 0x0203, 30)}));
  r.Assign(0, 2, kKindMacro, 0x100);
  r.Assign(0, 5, kKindBullet, 0x200);
  store.SelectProfile(store.AddProfileCopy(*r.pro)->id);

  ApplyRequest block;
  StartApplyThread(block, *r.model, DeviceRole::kMouse, ApplyEnv{r.gVar, r.prompts, r.pacer, &store, &library});
  std::uint64_t last = 0;
  for (int i = 0; i < 20; ++i) {
    last = RequestApply(block, kFullApplyMouse);
    auto lock = store.Lock();
    store.Current()->Mouse().mode[0].dpi[1].nDpiX = i % 2 ? 1600 : 2000;
    library.macros.At(0).events[0].delay = static_cast<std::uint32_t>(10 + i);
    library.macros.At(0).SetName("edited " + std::to_string(i));
  }
  EXPECT_EQ(block.WaitFor(last), ApplyOutcome::kApplied);
  StopApplyThread(block);
  EXPECT_TRUE(r.prompts.messages().empty());
  EXPECT_EQ(library.macros.At(0).Buffer_ID, 0);
  EXPECT_EQ(r.mouse->State().macros.size(), 2u);
}

}  // namespace
}  // namespace nimbrel
