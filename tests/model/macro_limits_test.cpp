/*
 * Pins the macro size rules for each firmware family, how bullet records are built, and when a
 * macro or bullet may be deleted. Family sets nMsFw and nKbFw, and the tests use them to say which
 * device is configured: a nonzero value turns that device's rule on. is_macro_too_large and
 * HardwareMacroSize measure a finished record against a device limit. is_macro_buffer_out and
 * EditorMacroSize measure editor lines against nMacroBufferSize. Each check writes its size to the
 * log when it trips.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/bullet.h"
#include "model/macro_guard.h"
#include "model/macro_limits.h"
#include "model/macro_test_util.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::CountingPacer;
using test::LogCapture;
using test::SampleMacro;
using test::ScriptClock;

GlobalSettings Family(int ms, int kb, int buffer = 128) {
  GlobalSettings s;
  s.nMsFw = ms;
  s.nKbFw = kb;
  s.limits.nMacroBufferSize = buffer;
  return s;
}

TEST(MacroLimits, TooLargeByFamily) {
  const GlobalSettings mouse = Family(1, 0), keyboard = Family(0, 20), both = Family(1, 20);
  LogCapture log;
  // The mouse costs 2 plus 3 per event. 168 events give 506, which equals the limit and passes;
  // 169 give 509 and fail.
  EXPECT_FALSE(is_macro_too_large(SampleMacro(1, "a", 168), mouse));  // 2 + 3 * 168 = 506
  EXPECT_TRUE(is_macro_too_large(SampleMacro(1, "a", 169), mouse));
  // The result carries both the measured size and the limit it was held against.
  EXPECT_EQ(HardwareMacroSize(SampleMacro(1, "a", 169), mouse)->size, 509);
  EXPECT_EQ(HardwareMacroSize(SampleMacro(1, "a", 169), mouse)->limit, 506);
  EXPECT_TRUE(log.Contains("is_macro_too_large: 509"));

  // On the keyboard, an event with a 50 ms delay costs 2, so 31 events give 2 + 62 = 64.
  StMacro k = SampleMacro(1, "a", 31);  // delays of 50: 2 + 2 * 31 = 64
  EXPECT_FALSE(is_macro_too_large(k, keyboard));
  // A 128 delay raises the cost of each of the first 21 events to 6, while the other 10 still cost
  // 2, which is 20 over the 128 limit.
  for (int i = 0; i < 21; ++i) k.events[i].delay = 128;  // 2 + 6 * 21 + 2 * 10 = 148
  EXPECT_TRUE(is_macro_too_large(k, keyboard));
  EXPECT_EQ(HardwareMacroSize(k, keyboard)->size, 148);
  EXPECT_EQ(HardwareMacroSize(k, keyboard)->limit, 128);
  // Beside a mouse, the keyboard's smaller buffer decides: a macro the
  // keyboard would cut is named too large.
  EXPECT_TRUE(is_macro_too_large(k, both));
  EXPECT_FALSE(is_macro_too_large(SampleMacro(1, "a", 31), both));
  // With neither family set, no rule applies: nothing is too large and no size is reported.
  EXPECT_FALSE(is_macro_too_large(SampleMacro(1, "a", 169), Family(0, 0)));
  EXPECT_FALSE(HardwareMacroSize(SampleMacro(1, "a", 169), Family(0, 0)));
}

// Every event slot holds a nonzero code and the largest delay. The walk stops at the macro limit
// of 171 events, so the size stays finite. The mouse gives 2 + 3 * 171 = 515; the keyboard gives 2
// + 6 * 171 = 1028, so even the largest delay costs 6.
TEST(MacroLimits, AFullRecordWithHugeDelaysStaysBounded) {
  StMacro m = SampleMacro(1, "full", 0);
  for (auto& e : m.events) {
    e.code = 0x41;
    e.state = 1;
    e.delay = 0xFFFFFFFFu;
  }
  EXPECT_EQ(HardwareMacroSize(m, Family(1, 0))->size, 515);  // 171 events, no more
  EXPECT_EQ(HardwareMacroSize(m, Family(0, 20))->size, 1028);
}

// Editor lines are measured against nMacroBufferSize. Here 128 is the keyboard default and 506 is
// given for the mouse.
TEST(MacroLimits, BufferOutByFamily) {
  std::vector<MacroLine> lines;
  auto add = [&](int kind, std::uint32_t value) { lines.push_back({kind, value}); };
  const GlobalSettings keyboard = Family(0, 20), mouse = Family(1, 0, 506);
  for (int i = 0; i < 40; ++i) add(MacroLine::kPress, 0x41);  // 4 + 80
  add(MacroLine::kDelay, 127);
  add(MacroLine::kMove, 247 | (5 << 8));
  EXPECT_FALSE(is_macro_buffer_out(lines, keyboard));
  for (int i = 0; i < 10; ++i) add(MacroLine::kDelay, 500);  // + 40 = 124
  EXPECT_FALSE(is_macro_buffer_out(lines, keyboard));
  LogCapture log;
  // One more delay brings the size to exactly 128. The buffer check trips when the size reaches
  // the buffer, while is_macro_too_large at 506 of 506 did not.
  add(MacroLine::kDelay, 128);  // 128
  EXPECT_TRUE(is_macro_buffer_out(lines, keyboard));
  EXPECT_EQ(EditorMacroSize(lines, keyboard).size, 128);
  EXPECT_TRUE(log.Contains("is_macro_buffer_out: 128"));

  // Mouse lines cost 3 each plus 2, so 167 give 503. One more press gives 506, which is the
  // buffer, so the check trips.
  std::vector<MacroLine> m(167, MacroLine{MacroLine::kRelease, 0x41});  // 2 + 501
  EXPECT_FALSE(is_macro_buffer_out(m, mouse));
  m.push_back({MacroLine::kPress, 0x41});  // 506
  EXPECT_TRUE(is_macro_buffer_out(m, mouse));
  EXPECT_EQ(EditorMacroSize(m, mouse).size, 506);
}

// MakeBullet(shots, name, a, b, step, once, ...) writes a pair of events per shot. The first is
// code 240 whose state is a and delay is a; the second is code 252 whose state is step and delay
// is b. auto_delay is 240.
TEST(Bullet, MakeBulletShotsAndSteps) {
  CountingPacer pacer;
  ScriptClock clock;
  TimeIdMaker ids(pacer, clock);
  MacroList bullets(MacroKind::kBullet);
  const StMacro b = MakeBullet(3, "AK", 10, 30, BulletStep(0, 5), false, ids, bullets);
  EXPECT_EQ(b.magic.get(), kMacroMagic);
  EXPECT_EQ(b.auto_delay.get(), 240u);
  EXPECT_EQ(b.repeat_count.get(), 1);
  EXPECT_EQ(b.Name(), "AK");
  ASSERT_EQ(CountEvents(b, MacroKind::kBullet), 6);
  for (int i = 0; i < 6; i += 2) {
    EXPECT_EQ(b.events[i].code, 240);
    EXPECT_EQ(b.events[i].state.get(), 10);
    EXPECT_EQ(b.events[i].delay.get(), 10u);
    EXPECT_EQ(b.events[i + 1].code, 252);
    EXPECT_EQ(b.events[i + 1].state.get(), 0x0500);
    EXPECT_EQ(b.events[i + 1].delay.get(), 30u);
  }
  EXPECT_EQ(BulletSizeEstimate(b), 6);

  // With once set, only the first event is code 240, and its state is 0. It is followed by one 252
  // step per shot: 1 + 3 = 4 events.
  const StMacro once = MakeBullet(3, "AK", 10, 30, BulletStep(0, 5), true, ids, bullets);
  ASSERT_EQ(CountEvents(once, MacroKind::kBullet), 4);
  EXPECT_EQ(once.events[0].code, 240);
  EXPECT_EQ(once.events[0].state.get(), 0);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(once.events[i].code, 252);

  // The step packs x into the low byte and y into the high byte, each clamped to -127..127. So
  // -127 gives 0x81, and ±300 packs the same as ±127.
  EXPECT_EQ(BulletStep(-127, 127), 0x7F81);
  EXPECT_EQ(BulletStep(-300, 300), 0x7F81);
  EXPECT_EQ(BulletStepX(0x7F81), -127);
  EXPECT_EQ(BulletStepY(0x7F81), 127);

  // 100 shots would make 200 events, but the record stops at the bullet limit of 170. That is 85
  // pairs, and event 170 is left empty.
  const StMacro many = MakeBullet(100, "long", 10, 30, BulletStep(1, 1), false, ids, bullets);
  EXPECT_EQ(CountEvents(many, MacroKind::kBullet), 170);
  EXPECT_EQ(many.events[170].code, 0);
  EXPECT_EQ(BulletSizeEstimate(many), 85 + 85 * 2);
  EXPECT_EQ(CountEvents(MakeBullet(0, "none", 10, 30, 0, false, ids, bullets), MacroKind::kBullet), 0);
}

// Reports a hold only when both the kind and the id match the pair set for that device.
class FakeUsers : public MacroUsers {
 public:
  bool MouseKeysHold(int kind, std::uint32_t id) const override { return mouse_kind == kind && mouse_id == id; }
  bool KeyboardKeysHold(int kind, std::uint32_t id) const override { return kb_kind == kind && kb_id == id; }
  int mouse_kind = 0, kb_kind = 0;
  std::uint32_t mouse_id = 0, kb_id = 0;
};

TEST(MacroGuard, RefusesWhileAKeyHoldsIt) {
  FakeUsers users;
  users.mouse_kind = kKeyKindMacro;
  users.mouse_id = 1;
  users.kb_kind = kKeyKindMacro;
  users.kb_id = 2;
  test::RecordingPrompts prompts;
  const GlobalSettings mouse = Family(1, 0), keyboard = Family(0, 20);
  // Only devices whose family is set are asked. Under the mouse settings, the keyboard's hold on
  // id 2 is ignored. Each refusal shows the prompt once, which gives the two texts checked below.
  EXPECT_FALSE(MayDeleteMacro(1, mouse, &users, prompts, "in use"));
  EXPECT_TRUE(MayDeleteMacro(2, mouse, &users, prompts, "in use"));  // keyboard not configured
  EXPECT_FALSE(MayDeleteMacro(2, keyboard, &users, prompts, "in use"));
  EXPECT_TRUE(MayDeleteMacro(1, keyboard, &users, prompts, "in use"));
  EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"in use", "in use"}));
  // With no users object, nothing blocks the delete.
  EXPECT_TRUE(MayDeleteMacro(1, mouse, nullptr, prompts, "in use"));

  users.mouse_kind = kKeyKindBullet;
  EXPECT_FALSE(MayDeleteBullet(1, mouse, &users, prompts, "in use"));
  EXPECT_TRUE(MayDeleteBullet(1, keyboard, &users, prompts, "in use"));
  EXPECT_TRUE(MayDeleteMacro(1, mouse, &users, prompts, "in use"));  // a bullet id is no macro
}

}  // namespace
}  // namespace nimbrel
