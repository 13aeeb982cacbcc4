// The keyboard lighting preview: first frames of every kind on a small
// layout, worked out by hand, with scripted or fixed random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

#include "ui/preview/keyboard_preview.h"

namespace nimbrel {
namespace {

// Hands out the numbers it was given (modulo n), then 0; counts the calls.
class ScriptedRandom : public KbRandom {
 public:
  explicit ScriptedRandom(std::deque<int> seq, int* calls = nullptr) : seq_(std::move(seq)), calls_(calls) {}
  // n must be positive, since v % n with n of 0 is undefined; calls counts every draw, so a test
  // can assert none were made.
  int Next(int n) override {
    if (calls_) ++*calls_;
    EXPECT_GT(n, 0);
    int v = 0;
    if (!seq_.empty()) {
      v = seq_.front();
      seq_.pop_front();
    }
    return v % n;
  }

 private:
  std::deque<int> seq_;
  int* calls_;
};

constexpr int kA = 0x41, kS = 0x53, kD = 0x44, kSpace = 0x20;
constexpr Colour kRed = 0x0000FF, kGreen = 0x00FF00;

// A S D in a row over a space bar: a 30 x 20 picture.
std::vector<KbPreviewCell> SmallCells() {
  return {{kA, {0, 0, 10, 10}}, {kS, {10, 0, 20, 10}}, {kD, {20, 0, 30, 10}}, {kSpace, {0, 10, 30, 20}}};
}

struct Fixture {
  explicit Fixture(std::deque<int> seq = {}, int* calls = nullptr)
      : preview(std::make_unique<ScriptedRandom>(std::move(seq), calls)) {
    // Four cells, all counted as keys, on a 30 by 20 picture.
    preview.SetCells(SmallCells(), 4, 30, 20);
  }
  KbCellLight L(int cell) const { return preview.Lights()[static_cast<std::size_t>(cell)]; }
  KbPreview preview;
};

// A fixed seed of 7 makes built descriptors the same on every run; a kind with no preview fails
// the expectation and yields an empty descriptor so the test goes on.
KbPreviewDescriptor Built(int effect, int speed = 1, int brightness = 1, bool option = false, Colour colour = kRed) {
  KbPreviewSettings s;
  s.effect = effect;
  s.speed = speed;
  s.brightness = brightness;
  s.option = option;
  s.colour = colour;
  KbSeededRandom rng(7);
  auto d = BuildKbPreview(s, rng);
  EXPECT_TRUE(d.has_value()) << effect;
  return d.value_or(KbPreviewDescriptor{});
}

TEST(KbColourHelpers, WorkedValues) {
  // ScaleColour multiplies each byte by the level over 10: 0x0A, 0x14, 0x1E at 5 become 0x05,
  // 0x0A, 0x0F.
  EXPECT_EQ(ScaleColour(0x0A141E, 5), 0x050A0Fu);
  EXPECT_EQ(ScaleColour(0xFFFFFF, 10), 0xFFFFFFu);
  EXPECT_EQ(BlendColour(0x0000FF, 0, 4, 1), 0x00003Fu);  // 255 / 4 = 63.75
  // BlendColour moves from the second colour toward the first by step over steps, rounding down;
  // with 0 steps it returns the first.
  EXPECT_EQ(BlendColour(0x00FF00, 0x0000FF, 0, 3), 0x00FF00u);  // no steps: the target
  const std::vector<Colour> neon = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x0080FF, 0x0000FF};
  // Six colours over 200 positions give five segments of 40, so each position moves 255 / 40 =
  // 6.375 from 0x0000FF toward 0x00FF00 in the first segment.
  EXPECT_EQ(GradientColour(6, neon, 200, 0), 0x0000FFu);
  EXPECT_EQ(GradientColour(6, neon, 200, 1), 0x0006F8u);    // 255 - 6.375, 6.375
  // Position 199 is 39 of 40 into the last segment, from 0x0080FF toward 0x0000FF.
  EXPECT_EQ(GradientColour(6, neon, 200, 199), 0x0003FFu);  // 128 - 124.8
  // At and past the end: the last colour, never one past it.
  EXPECT_EQ(GradientColour(6, neon, 200, 200), 0x0000FFu);
  EXPECT_EQ(GradientColour(3, std::vector<Colour>{1, 2, 0x123456}, 10, 500), 0x123456u);
}

TEST(KbColourHelpers, PicksDifferFromThePreviousOne) {
  ScriptedRandom rng({0, 0, 0, 1});
  // The first draw, 0, gives kKbSetB[0], which differs from the previous colour and is taken at
  // once.
  EXPECT_EQ(PickDifferent(rng, kKbSetB, 0x00FF00), 0x0000FFu);
  EXPECT_EQ(PickDifferent(rng, kKbSetB, 0x0000FF), 0x00FF00u);  // 0 repeats, 0 again, then 1
  const Colour one[] = {5};
  ScriptedRandom r2({});
  EXPECT_EQ(PickDifferent(r2, one, 5), 5u);  // no other colour: no endless loop
}

TEST(KbPreview, Kind1KeysTakeTheirColours) {
  Fixture f;
  auto d = Built(1, 1, 4);  // level 8
  ASSERT_TRUE(f.preview.SetPreview(d, false));
  // Kind 1 expects a 300 interval, every key at the scaled colour and alpha 200, or 255 when
  // SetPreview is passed true.
  EXPECT_EQ(f.preview.Interval(), 300);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.L(k).colour, ScaleColour(kRed, 8));
  EXPECT_EQ(f.L(0).alpha, 200);
  EXPECT_EQ(f.L(4).colour, 0u);  // beyond the key count
  ASSERT_TRUE(f.preview.SetPreview(d, true));
  EXPECT_EQ(f.L(0).alpha, 255);
}

TEST(KbPreview, Kind2RunsTheGradient) {
  Fixture f;
  f.preview.SetPreview(Built(2, 1, 1), false);
  EXPECT_EQ(f.preview.Interval(), 50);  // NeonSpeed byte 1
  EXPECT_EQ(f.L(3).colour, 0x0000FFu);
  EXPECT_EQ(f.L(3).alpha, 50);
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, 0x0006F8u);
  // All keys share one gradient position: each Step advances it by 1, so after 199 steps it is 199
  // and the 200th wraps to 0.
  for (int i = 2; i < 200; ++i) f.preview.Step();
  EXPECT_EQ(f.L(0).colour, 0x0003FFu);  // position 199
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, 0x0000FFu);  // back to 0
}

TEST(KbPreview, Kind3BreathesThroughItsColours) {
  Fixture f;
  KbPreviewSettings s;
  s.effect = 3;
  s.option = true;
  s.RespireType = 1;
  KbSeededRandom rng(1);
  auto d = *BuildKbPreview(s, rng);
  f.preview.SetPreview(d, false);
  EXPECT_EQ(f.L(0).alpha, 178);
  EXPECT_EQ(f.L(2).colour, 0x0000FFu);
  // Alpha starts at 178 and falls 2 a frame: 87 steps later it is 178 - 174 = 4.
  for (int i = 1; i < 88; ++i) f.preview.Step();
  EXPECT_EQ(f.L(0).alpha, 4);  // below the minimum 5: the next colour rises
  f.preview.Step();
  EXPECT_EQ(f.L(1).alpha, 6);
  EXPECT_EQ(f.L(1).colour, 0x00FF00u);
}

TEST(KbPreview, Kind3RandomKeysPickOnce) {
  // The five scripted draws cover four keys because key 1's first draw repeats key 0's colour and
  // is drawn again.
  Fixture f({0, 0, 1, 2, 1});
  f.preview.SetPreview(Built(3, 1, 1, true), false);
  // Key 0 free, key 1 differs from key 0 (0 repeats), key 2 and 3 differ.
  EXPECT_EQ(f.L(0).colour, kKbSetB[0]);
  EXPECT_EQ(f.L(1).colour, kKbSetB[1]);
  EXPECT_EQ(f.L(2).colour, kKbSetB[2]);
  EXPECT_EQ(f.L(3).colour, kKbSetB[1]);
  f.preview.Step();
  EXPECT_EQ(f.L(3).colour, kKbSetB[1]);  // kept: picked once
}

TEST(KbPreview, Kind5RunsTwelveKeysAlongThePath) {
  Fixture f;
  KbPreviewDescriptor d;
  d.kind = 5;
  d.path = {kA, kS, 0x99, kD};  // 0x99 is not on the picture: skipped
  d.colour = kRed;
  d.level = 10;
  f.preview.SetPreview(d, false);
  // Position 0 lights A only; three steps on, position 3 lights D with A still lit behind it, and
  // a fourth step wraps to 0, where only A is lit again.
  EXPECT_EQ(f.L(0).colour, kRed);
  EXPECT_EQ(f.L(1).colour, 0u);
  f.preview.Step();
  f.preview.Step();
  f.preview.Step();
  EXPECT_EQ(f.L(2).colour, kRed);
  EXPECT_EQ(f.L(0).colour, kRed);
  f.preview.Step();  // back to position 0
  EXPECT_EQ(f.L(0).colour, kRed);
  EXPECT_EQ(f.L(1).colour, 0u);
  EXPECT_EQ(f.L(2).colour, 0u);
}

TEST(KbPreview, Kind7HoldsThenBlends) {
  Fixture f;
  KbPreviewDescriptor d;
  d.kind = 7;
  d.colours = {kRed, kGreen};
  d.hold = d.transition = 40;
  d.transition_steps = 2;
  d.interval = 20;
  d.alpha = 100;
  // Each Step adds the 20 interval to every group's timer; S starts at 20, so it reaches the hold
  // of 40 one step ahead of A and is at blend step 1 of 2 at 60.
  d.groups = {{{kA}, 0, 0}, {{kS}, 20, 0}};
  f.preview.SetPreview(d, false);
  EXPECT_EQ(f.L(0).colour, kRed);
  EXPECT_EQ(f.L(0).alpha, 100);
  f.preview.Step();
  EXPECT_EQ(f.L(1).colour, kRed);  // t = 40: the blend's step 0
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, kRed);
  // Half of 255 rounded down is 0x7F on both bytes.
  EXPECT_EQ(f.L(1).colour, 0x007F7Fu);  // half way
  EXPECT_EQ(f.L(2).colour, 0u);
}

TEST(KbPreview, WavePhasesFollowTheDirection) {
  auto d = Built(7, 1, 1);
  ASSERT_EQ(d.groups.size(), 20u);
  EXPECT_EQ(d.hold, 600);
  EXPECT_EQ(d.transition_steps, 30);
  EXPECT_EQ(d.groups[1].timer, 133);  // 1200 / 9
  EXPECT_EQ(d.groups[19].timer, 19 * 133);
  KbPreviewSettings s;
  s.effect = 7;
  s.direction = 2;
  KbSeededRandom rng(1);
  auto back = *BuildKbPreview(s, rng);
  // Group i starts at i × 133; direction 2 reverses this to (20 − i) × 133.
  EXPECT_EQ(back.groups[0].timer, 20 * 133);
  EXPECT_EQ(back.groups[19].timer, 133);
  // Kind 13 without the direction buttons runs as direction 2.
  auto bands = Built(13, 1, 1);
  ASSERT_EQ(bands.groups.size(), 18u);
  // 5 × 1050 / 18 is 291 in integer arithmetic.
  EXPECT_EQ(bands.groups[17].timer, 5 * 1050 / 18);
}

TEST(KbPreview, Kind12PlaysEveryRingOnceThenRepeatsFromTheRestart) {
  Fixture f;
  KbPreviewDescriptor d;
  d.kind = 12;
  d.level = 10;
  d.rings = {{{kSpace, kRed}}, {{kA, kRed}}, {{kS, kRed}}, {{kD, kRed}}};
  // After three steps the index, 4, equals the ring count, so play goes back to restart_index 2
  // and the picture matches the one two steps earlier.
  d.restart_index = 2;
  f.preview.SetPreview(d, false);
  EXPECT_EQ(f.L(3).colour, ScaleColour(kRed, 6));  // ring 0, then ring 0 again at level - 4
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, kRed);  // ring 1 has no ring before it
  EXPECT_EQ(f.L(3).colour, 0u);
  f.preview.Step();
  EXPECT_EQ(f.L(1).colour, kRed);
  EXPECT_EQ(f.L(0).colour, ScaleColour(kRed, 6));
  f.preview.Step();
  f.preview.Step();  // index 4 = the ring count: back to ring 2
  EXPECT_EQ(f.L(1).colour, kRed);
  EXPECT_EQ(f.L(0).colour, ScaleColour(kRed, 6));
  EXPECT_EQ(f.L(2).colour, 0u);
}

TEST(KbPreview, Kind15DropsRunDownTheirColumns) {
  Fixture f({0});
  KbPreviewDescriptor d;
  d.kind = 15;
  d.colour = kRed;
  d.level = 10;
  d.rain = {{{kA, kSpace}, -1}, {{kS}, -1}, {{kD}, -1}};
  f.preview.SetPreview(d, false);  // three idle: one restarts (column 0)
  EXPECT_EQ(f.preview.Descriptor()->rain[0].position, 0);
  EXPECT_EQ(f.L(0).colour, 0u);
  // The drop starts at position 0 with nothing lit, lights A and then the space bar on the next
  // two steps, and the column is idle again at -1 one step later.
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, kRed);
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, 0u);
  EXPECT_EQ(f.L(3).colour, kRed);
  f.preview.Step();
  EXPECT_EQ(f.L(3).colour, 0u);
  EXPECT_EQ(f.preview.Descriptor()->rain[0].position, -1);
}

TEST(KbPreview, Kind16TwinklesNeverRepeatAKeysColour) {
  // Keys 0 and 1 both draw 0 and share a colour: the rule is that a key never repeats its own last
  // colour, not that neighbours differ.
  Fixture f({0, 0, 2, 1});
  f.preview.SetPreview(Built(16, 1, 4), false);  // level 8
  EXPECT_EQ(f.L(0).colour, ScaleColour(0x0000FF, 8));
  EXPECT_EQ(f.L(1).colour, ScaleColour(0x0000FF, 8));
  EXPECT_EQ(f.L(2).colour, ScaleColour(0x00FF00, 8));
  KbPreview p(std::make_unique<KbSeededRandom>(3));
  p.SetCells(SmallCells(), 4, 30, 20);
  p.SetPreview(Built(16), false);
  // Fifty frames with a seeded generator check, for every key, that each frame's colour differs
  // from that key's colour the frame before.
  for (int i = 0; i < 50; ++i) {
    const auto before = p.Descriptor()->last;
    p.Step();
    for (int k = 0; k < 4; ++k) EXPECT_NE(p.Descriptor()->last[static_cast<std::size_t>(k)], before[static_cast<std::size_t>(k)]);
  }
}

TEST(KbPreview, Kind17TypedKeyFadesOut) {
  Fixture f;
  f.preview.SetPreview(Built(17, 1), false);
  EXPECT_TRUE(f.preview.CapturesKeys());
  f.preview.OnKeyPressed(kS);
  f.preview.Step();
  EXPECT_EQ(f.L(1).colour, kRed);
  EXPECT_EQ(f.L(1).alpha, 210);
  // Alpha falls 10 a frame: 210 - 21 × 10 = 0.
  for (int i = 0; i < 21; ++i) f.preview.Step();
  EXPECT_EQ(f.L(1).alpha, 0);
  EXPECT_EQ(f.L(0).alpha, 200);  // untouched since the start
  EXPECT_EQ(f.L(0).colour, 0u);
}

TEST(KbPreview, Kind18TypedKeyGoesDarkAndFadesBack) {
  Fixture f;
  f.preview.SetPreview(Built(18, 1, 1), false);  // maximum 100, step 5
  EXPECT_EQ(f.L(2).colour, kRed);
  EXPECT_EQ(f.L(2).alpha, 100);
  f.preview.OnKeyPressed(kD);
  f.preview.Step();
  EXPECT_EQ(f.L(2).alpha, 0);  // -45 shows as 0
  // Rising 5 a frame from -45, 29 more steps reach the maximum: -45 + 145 = 100.
  for (int i = 1; i < 30; ++i) f.preview.Step();
  EXPECT_EQ(f.L(2).alpha, 100);
}

TEST(KbPreview, Kind19RipplesRunBothWaysAndFade) {
  Fixture f;
  KbPreviewDescriptor d;
  d.kind = 19;
  d.rows = {{kA, kS, kD}};
  d.colour = kRed;
  d.alpha = 160;
  d.fade_step = 20;
  f.preview.SetPreview(d, false);
  f.preview.OnKeyPressed(kS);
  // The ripple spreads one key each way a frame from S while every lit key fades by fade_step 20:
  // S shows 140, then 120 as A and D show 140.
  f.preview.Step();
  EXPECT_EQ(f.L(1).alpha, 140);
  EXPECT_EQ(f.L(0).colour, 0u);
  f.preview.Step();
  EXPECT_EQ(f.L(0).alpha, 140);
  EXPECT_EQ(f.L(2).alpha, 140);
  EXPECT_EQ(f.L(1).alpha, 120);
  f.preview.Step();
  // The row has no keys beyond A and D, so the ripple's slot is free again after two spreads,
  // though its keys keep fading.
  EXPECT_TRUE(f.preview.Descriptor()->ripples[0].Idle());
  EXPECT_EQ(f.L(0).alpha, 120);
  // Six more fades take A from 120 to 0.
  for (int i = 0; i < 6; ++i) f.preview.Step();
  EXPECT_EQ(f.L(0).alpha, 0);  // at 0 still lit
  EXPECT_EQ(f.L(0).colour, kRed);
  f.preview.Step();
  EXPECT_EQ(f.L(0).colour, 0u);  // below 0: dark
}

TEST(KbPreview, Kind19EleventhRippleIsIgnored) {
  Fixture f;
  f.preview.SetPreview(Built(19), false);
  for (int i = 0; i < 11; ++i) f.preview.OnKeyPressed(kA);
  const auto& slots = f.preview.Descriptor()->ripples;
  // Ten slots: the eleventh press finds none free and is dropped.
  EXPECT_EQ(std::count_if(slots.begin(), slots.end(), [](const KbRipple& r) { return !r.Idle(); }), 10);
}

TEST(KbPreview, Kind20DiamondGrowsAndEndsByItself) {
  Fixture f;
  f.preview.SetPreview(Built(20, 1, 4), false);  // growth 15, level 10
  f.preview.OnKeyPressed(kA);
  EXPECT_EQ(f.L(0).colour, 0x0000FFu);
  f.preview.Step();
  // A and S lie wholly inside; D and the space bar cross the edge.
  EXPECT_EQ(f.L(0).colour, kRed);  // the pressed key, once
  EXPECT_EQ(f.L(1).colour, 0u);
  EXPECT_EQ(f.L(2).colour, kRed);
  EXPECT_EQ(f.L(3).colour, kRed);
  int frames = 0;
  // Bounded at 100 frames so a diamond that never ends fails the test instead of hanging it.
  while (f.preview.Descriptor()->active && frames < 100) {
    f.preview.Step();
    ++frames;
  }
  EXPECT_LT(frames, 100);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(f.L(k).colour, 0u);
  // A new press after the end starts another diamond.
  f.preview.OnKeyPressed(kD);
  EXPECT_TRUE(f.preview.Descriptor()->active);
}

TEST(KbPreview, Kind21PicksNoKeyWithoutKeys) {
  int calls = 0;
  KbPreview p(std::make_unique<ScriptedRandom>(std::deque<int>{}, &calls));
  // No cells and no keys: five steps must draw no random number.
  p.SetCells({}, 0, 30, 20);
  EXPECT_TRUE(p.SetPreview(Built(21), false));
  for (int i = 0; i < 5; ++i) p.Step();
  EXPECT_EQ(calls, 0);
  // With keys: one random key a tick at the peak, then fading.
  Fixture f({2});
  f.preview.SetPreview(Built(21, 4, 4), false);  // peak 220, fade 600: step 220 / 31 = 7
  // The draw 2 picks D, shown at the peak 220 less one step of 7.
  EXPECT_EQ(f.L(2).alpha, 213);
  EXPECT_EQ(f.L(2).colour, kRed);
  // A low peak over a long fade still fades.
  EXPECT_EQ(Built(21, 1, 1).alpha_step, 1);
}

TEST(KbPreview, Kind22EachKeyRunsFromItsOwnPosition) {
  Fixture f;
  KbPreviewDescriptor d = Built(22, 1, 1);
  // Positions set by hand: keys 0 and 1 match GradientColour at positions 0 and 1, and 200 is past
  // the end.
  d.positions = {0, 1, 199, 200};
  f.preview.SetPreview(d, false);
  EXPECT_EQ(f.L(0).colour, 0x0000FFu);
  EXPECT_EQ(f.L(1).colour, 0x0006F8u);
  EXPECT_EQ(f.L(3).colour, 0x0000FFu);  // past the end: the last colour
  EXPECT_EQ(f.L(0).alpha, 50);
  f.preview.Step();
  // Each key advances its own position; key 0 moves from 0 to 1.
  EXPECT_EQ(f.L(0).colour, 0x0006F8u);
}

TEST(KbPreview, Kind23ColumnColours) {
  auto d = Built(23, 1, 1, true);
  ASSERT_EQ(d.column_colours.size(), 20u);
  EXPECT_EQ(d.column_colours[0], 0x0000FFu);
  EXPECT_EQ(d.column_colours[1], 0x007FFFu);
  EXPECT_EQ(d.column_colours[3], 0x00FFAFu);
  EXPECT_EQ(d.column_colours[19], 0x0000FFu);  // the ninth colour itself
  Fixture f;
  f.preview.SetPreview(d, false);
  // A's colour is column_colours[1]; the plain build, without the option, gives every key the
  // chosen colour.
  EXPECT_EQ(f.L(0).colour, 0x007FFFu);  // A is in column 2
  EXPECT_EQ(f.L(0).alpha, 100);
  Fixture plain;
  plain.preview.SetPreview(Built(23, 1, 1, false, kGreen), false);
  EXPECT_EQ(plain.L(3).colour, kGreen);
}

TEST(KbPreview, Kind24TypedKeyComesBackAfterMaximumOverStepFrames) {
  Fixture f;
  f.preview.SetPreview(Built(24, 1, 1), false);  // maximum 80, step 10
  EXPECT_EQ(f.L(1).alpha, 80);
  f.preview.OnKeyPressed(kS);
  for (int i = 1; i < 8; ++i) {
    // The pressed key drops to 0 and climbs 10 a frame, 10 × i after i steps, so 80 / 10 = 8
    // frames bring it back to the maximum.
    f.preview.Step();
    EXPECT_EQ(f.L(1).alpha, 10 * i);
  }
  f.preview.Step();
  EXPECT_EQ(f.L(1).alpha, 80);
  auto rows = Built(24, 1, 1, true);
  // With the option the build makes one entry per row key, 104, running from 0x0000FF to 0x00FFFF.
  EXPECT_EQ(rows.entries.size(), 104u);
  EXPECT_EQ(rows.entries.front().colour, 0x0000FFu);
  EXPECT_EQ(rows.entries.back().colour, 0x00FFFFu);
}

TEST(KbPreview, GenericModifiersCountAsTheLeftOnes) {
  KbPreview p(std::make_unique<KbSeededRandom>(1));
  p.SetCells({{0xA0, {0, 0, 10, 10}}, {0xA2, {10, 0, 20, 10}}, {0xA4, {20, 0, 30, 10}}}, 3, 30, 10);
  p.SetPreview(Built(17), false);
  // Pressing the key codes 16, 17 and 18 must light the cells 0xA0, 0xA2 and 0xA4.
  for (int vk : {16, 17, 18}) p.OnKeyPressed(vk);
  p.Step();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.Lights()[static_cast<std::size_t>(k)].alpha, 210) << k;
}

TEST(KbPreview, EffectKeyCountLimits) {
  std::vector<KbPreviewCell> many(150);
  for (int i = 0; i < 150; ++i) many[static_cast<std::size_t>(i)] = {i + 1, {i, 0, i + 1, 1}};
  // The limit is 140 counted keys: 0 and 140 start, 141 and 150 are refused; at 140 the last
  // counted cell, 139, is lit and cell 140 stays dark.
  for (auto [count, starts] : {std::pair{0, true}, {140, true}, {141, false}, {150, false}}) {
    KbPreview p(std::make_unique<KbSeededRandom>(1));
    p.SetCells(many, count, 150, 1);
    EXPECT_EQ(p.SetPreview(Built(1), false), starts) << count;
    if (starts && count == 140) {
      EXPECT_NE(p.Lights()[139].colour, 0u);
      EXPECT_EQ(p.Lights()[140].colour, 0u);
    }
  }
}

TEST(KbPreview, EveryKindRunsOnTheFullLayoutWithoutKeys) {
  for (int kind : kKbPreviewKinds) {
    KbPreview p(std::make_unique<KbSeededRandom>(static_cast<std::uint32_t>(kind)));
    // Runs every kind on a 674 by 185 picture with no cells, stepping and pressing a key twenty
    // times each.
    p.SetCells({}, 0, 674, 185);
    ASSERT_TRUE(p.SetPreview(Built(kind, 2, 2, true), false)) << kind;
    for (int i = 0; i < 20; ++i) {
      p.Step();
      p.OnKeyPressed(0x41);
    }
  }
}

TEST(KbPreviewBuild, ValuesBySpeedAndBrightness) {
  struct Case {
    int effect, s, b;
    int interval, alpha;
  };
  // Each case gives the effect, speed and brightness, then the expected interval and alpha.
  for (const Case& c : {Case{2, 5, 5, 15, 220}, Case{3, 2, 1, 16, 180}, Case{5, 4, 1, 10, 0}, Case{12, 2, 1, 50, 0},
                        Case{13, 5, 3, 20, 120}, Case{15, 3, 1, 45, 0}, Case{16, 5, 1, 0, 0}, Case{19, 1, 2, 30, 180},
                        Case{20, 4, 1, 15, 0}, Case{22, 3, 4, 80, 200}}) {
    auto d = Built(c.effect, c.s, c.b);
    EXPECT_EQ(d.interval, c.interval) << c.effect;
    EXPECT_EQ(d.alpha, c.alpha) << c.effect;
  }
  EXPECT_EQ(Built(5, 1, 4).level, 10);   // L 8 + 2
  EXPECT_EQ(Built(15, 1, 4).level, 10);  // 8 becomes 10
  EXPECT_EQ(Built(15, 1, 3).level, 7);
  EXPECT_EQ(Built(20, 4, 1).growth, 20);
  EXPECT_EQ(Built(20, 1, 1).colours[0], ScaleColour(0x0000FF, 4));
  EXPECT_EQ(Built(13, 5, 1).transition, 400);
  KbPreviewSettings s;
  s.effect = 9;
  KbSeededRandom rng(1);
  EXPECT_FALSE(BuildKbPreview(s, rng).has_value());  // no preview: a running one goes on
  s.effect = 5;
  s.MinLightEffectOFF = 1;
  EXPECT_EQ(BuildKbPreview(s, rng)->kind, 0);  // brightness 1 with MinLightEffectOFF
}

TEST(KbPreviewBuild, Kind1OptionPicksDifferFromTheOneBefore) {
  auto d = Built(1, 1, 2, true);
  ASSERT_EQ(d.colours.size(), 140u);
  // With the option each of the 140 colours differs from the one before; only adjacent pairs are
  // compared.
  for (std::size_t i = 1; i < d.colours.size(); ++i) EXPECT_NE(d.colours[i], d.colours[i - 1]);
}

}  // namespace
}  // namespace nimbrel
