// The keyboard lighting page's descriptor for each effect number: the values
// by speed s and brightness b are tables of four with one value for anything
// beyond.
#include <algorithm>
#include <initializer_list>

#include "ui/preview/keyboard_descriptor.h"

namespace nimbrel {
namespace {

// v[0..3] for 1..4, v[4] for any other value.
int By(int x, std::initializer_list<int> v) {
  const int* p = v.begin();
  // Example: By(3, {4, 6, 7, 8, 8}) gives 7, while 0, 5 or 9 give the fifth value; the list needs
  // at least five values.
  return x >= 1 && x <= 4 ? p[x - 1] : p[4];
}
// Tables of three for s = 1..3 with the fourth value for anything else.
int By3(int x, std::initializer_list<int> v) {
  const int* p = v.begin();
  // Example: By3(2, {25, 16, 10, 3}) gives 16, while speed 4 or any value outside 1..3 gives 3;
  // the list needs at least four values.
  return x >= 1 && x <= 3 ? p[x - 1] : p[3];
}

// Brightness 1..4 gives levels 4, 6, 7 and 8, and any other brightness also gives 8.
int LevelOf(int brightness) { return By(brightness, {4, 6, 7, 8, 8}); }

std::vector<KbWaveGroup> WaveGroups(const std::vector<KeyIdList>& lists) {
  std::vector<KbWaveGroup> groups;
  // Each group starts with timer and step at 0; PhaseGroups then staggers the timers.
  for (const auto& l : lists) groups.push_back({l, 0, 0});
  return groups;
}

// The wave's start times: each group one offset later than the one before,
// counted from group 0 for direction 1 and from one place past the last
// group backwards otherwise. A time that would reach the cycle starts at 0.
void PhaseGroups(KbPreviewDescriptor& d, int offset, int direction) {
  // cycle is the time a group takes to pass once through every colour, holding and blending each
  // one.
  const int cycle = static_cast<int>(d.colours.size()) * (d.hold + d.transition);
  const int n = static_cast<int>(d.groups.size());
  for (int g = 0; g < n; ++g) {
    // Example: with 20 columns and direction 2, group 0 takes place 20 and group 19 takes place 1,
    // so the wave runs the other way and no group starts at 0.
    const int place = direction == 1 ? g : n - g;
    // Example: kind 7 at speed 1 has offset 1200 / 9 = 133 and cycle 4 × 1200 = 4800, so with
    // direction 1 group 19 starts at 2527.
    const long t = static_cast<long>(place) * offset;
    d.groups[static_cast<std::size_t>(g)].timer = t >= cycle ? 0 : static_cast<int>(t);
  }
}

}  // namespace

// Fields a case leaves alone keep the descriptor's defaults. d.random starts as the page's option.
// Several kinds set it back to false, either because the option was already used here to choose
// colours or because their step never reads it.
std::optional<KbPreviewDescriptor> BuildKbPreview(const KbPreviewSettings& in, KbRandom& rng) {
  const int s = in.speed;
  const int b = in.brightness;
  const int L = LevelOf(b);
  int effect = in.effect;
  // With the lowest brightness and MinLightEffectOFF set, every effect becomes kind 0, the cleared
  // still picture.
  if (b < 2 && in.MinLightEffectOFF) effect = 0;

  KbPreviewDescriptor d;
  d.kind = effect;
  // Only the low 24 bits of the page's colour are kept.
  d.colour = in.colour & 0xFFFFFF;
  d.random = in.option;
  switch (effect) {
    case 0:
      d.random = false;
      return d;
    case 1: {
      d.interval = 300;
      d.random = false;
      // The colours are fixed here and Step only copies them, so with the option the random
      // pattern stays the same for the whole preview.
      d.colours.resize(kKbPreviewKeys);
      Colour previous = 0;
      for (auto& c : d.colours) {
        if (in.option) {
          // The first pick is free, every later one differs from the last.
          previous = &c == d.colours.data() ? PickAny(rng, kKbSetC) : PickDifferent(rng, kKbSetC, previous);
          c = ScaleColour(previous, L);
        } else {
          c = ScaleColour(d.colour, L);
        }
      }
      return d;
    }
    case 2:
      d.colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x0080FF, 0x0000FF};
      // NeonSpeed holds five intervals: speeds 1..4 take entries 0..3, and any other speed takes
      // entry 4.
      d.interval = in.NeonSpeed[static_cast<std::size_t>(s >= 1 && s <= 4 ? s - 1 : 4)];
      d.alpha = By(b, {50, 100, 150, 200, 220});
      d.total = 200;
      d.random = false;
      return d;
    case 3:
      d.interval = By3(s, {25, 16, 10, 3});
      // With the option and RespireType 1, the breath cycles through seven fixed colours.
      // Otherwise it breathes the main colour, and d.random keeps the option so that StepBreathing
      // gives each key its own random colour.
      if (in.option && in.RespireType == 1) {
        d.colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
        d.random = false;
      } else {
        d.colours = {d.colour};
      }
      // The breath starts at its top and falls first; SetPreview also opens every cell at
      // max_alpha for this kind.
      d.alpha = d.max_alpha;
      return d;
    case 5:
      d.path = KbMarqueePath(in.layout);
      d.interval = By3(s, {28, 24, 18, 10});
      // With levels 4..8 this gives 6..10.
      d.level = L + 2;
      return d;
    case 7: {
      d.colours = {0xFF00FF, 0x00FFFF, 0x00FF00, 0xFF0000};
      const int c = By3(s, {1, 2, 4, 8});
      // Example at speed 2: c = 2, hold and transition are 300 ms and there are 15 blend steps.
      // With 20 ms frames, StepWave then advances one step a frame.
      d.hold = d.transition = 600 / c;
      d.transition_steps = 600 / c / 20;
      d.interval = 20;
      d.alpha = By(b, {30, 60, 100, 150, 160});
      d.groups = WaveGroups(KbColumns(in.layout));
      d.random = false;
      // Each column starts a ninth of one colour's hold plus transition after the one before it.
      PhaseGroups(d, (d.hold + d.transition) / 9, in.direction);
      return d;
    }
    case 12: {
      d.interval = By3(s, {65, 50, 40, 35});
      d.level = L + 2;
      for (const auto& ring : KbRings()) {
        std::vector<KbRingKey> keys;
        for (std::uint8_t k : ring) keys.push_back({k, d.colour});
        d.rings.push_back(std::move(keys));
      }
      d.restart_index = kKbRingRestart;
      return d;
    }
    case 13: {
      d.colours = {0x00FF00, 0xFF0000, 0xFF00FF, 0x0000FF, 0x00FFFF};
      d.hold = 50;
      d.transition = By(s, {1000, 900, 700, 500, 400});
      d.transition_steps = d.transition / 20;
      d.interval = 20;
      d.alpha = By(b, {50, 100, 120, 150, 160});
      d.groups = WaveGroups(KbBands(in.layout));
      d.random = false;
      const int cycle = static_cast<int>(d.colours.size()) * (d.hold + d.transition);
      // The offset is cycle / 18, so the 18 bands spread over nearly one whole cycle. When no
      // direction is shown, the wave runs backwards as for direction 2.
      PhaseGroups(d, cycle / kKbBands, in.direction_shown ? in.direction : 2);
      return d;
    }
    case 15:
      d.interval = By3(s, {60, 50, 45, 40});
      // Level 8 (brightness 4 and above) is raised to the full 10.
      d.level = L == 8 ? 10 : L;
      for (auto& col : KbRainColumns(in.layout)) d.rain.push_back({std::move(col), -1});
      return d;
    case 16:
      // Speeds outside 1..4 give interval 0, so only the first frame's twinkle is drawn.
      d.interval = By(s, {280, 180, 110, 80, 0});
      d.level = L;
      d.random = false;
      return d;
    case 17:
      d.interval = 50;
      d.target_alpha = 220;
      d.alpha_step = By(s, {10, 20, 30, 40, 40});
      // Each key starts at alpha 0, which is dark. A press relights it at 220, and it then fades
      // by alpha_step every 50 ms: at speed 1 that takes 22 frames.
      d.entries.resize(kKbPreviewKeys);
      return d;
    case 18:
      d.interval = 50;
      d.target_alpha = By(b, {100, 120, 150, 180, 200});
      d.alpha_step = By(s, {5, 10, 15, 20, 45});
      d.entries.resize(kKbPreviewKeys);
      // Keys start at full strength. A press drops its entry to -50, and StepFadeIn brings it back
      // from there.
      for (auto& e : d.entries) e.alpha = d.target_alpha;
      d.first_frame = true;
      return d;
    case 19:
      d.interval = 30;
      d.alpha = By(b, {160, 180, 200, 220, 240});
      d.fade_step = By(s, {20, 30, 35, 45, 50});
      d.rows = KbRippleRows(in.layout);
      return d;
    case 20:
      d.interval = By(s, {25, 20, 15, 15, 14});
      // This is how far each point of the diamond moves out per frame.
      d.growth = s == 4 ? 20 : 15;
      d.level = By(b, {4, 6, 8, 10, 10});
      d.colours.assign(std::begin(kKbSetA), std::end(kKbSetA));
      // At level 10 the colours are kept unscaled.
      if (d.level < 10) {
        for (auto& c : d.colours) c = ScaleColour(c, d.level);
        d.colour = ScaleColour(d.colour, d.level);
      }
      return d;
    case 21: {
      d.interval = 20;
      // Example: a peak of 220 (brightness 4) with a fade of 600 (speed 4) gives 220 / 31 = 7 per
      // frame.
      const int fade = By(s, {1200, 1000, 800, 600, 500});
      d.target_alpha = By(b, {40, 100, 150, 220, 240});
      // A low peak over a long fade would give a step of 0 and keys that never
      // fade: they fade by at least 1 a frame.
      d.alpha_step = std::max(1, d.target_alpha / (fade / 20 + 1));
      d.keys_per_tick = 1;
      d.entries.resize(kKbPreviewKeys);
      return d;
    }
    case 22:
      d.colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0xFFFFFF, 0x0000FF};
      d.interval = By(s, {120, 100, 80, 60, 40});
      d.alpha = By(b, {50, 100, 150, 200, 220});
      d.total = 200;
      d.random = false;
      d.positions.resize(kKbPreviewKeys);
      // Each key starts at its own place along the 200-step gradient, so the keys run out of step
      // with each other.
      for (int& p : d.positions) p = rng.Next(151);
      return d;
    case 23: {
      // Interval 0 means the columns are drawn once and then stay still.
      d.interval = 0;
      d.alpha = By(b, {100, 120, 150, 180, 200});
      d.column_keys = KbColumns(in.layout);
      d.columns = in.option;
      d.random = false;
      if (in.option) {
        static constexpr Colour kNine[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000,
                                           0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF};
        for (int i = 0; i < kKbColumns; ++i) {
          // 2.375 is 19 / 8, which spreads the 20 columns over the nine colours. Column 19 gives j
          // = 8 and so takes the ninth colour. Column 5 gives j = 2 and blends from colour 2
          // towards colour 3 at step 0.25 of 2.
          const int j = static_cast<int>(static_cast<float>(i) / 2.375f);
          // The last column lands on the ninth colour itself: there is no
          // tenth to blend towards.
          d.column_colours.push_back(j + 1 >= 9 ? kNine[8]
                                                : BlendColour(kNine[j + 1], kNine[j], 2.0f,
                                                              static_cast<float>(i) - 2.375f * static_cast<float>(j)));
        }
      }
      return d;
    }
    case 24: {
      d.interval = 50;
      d.target_alpha = By(b, {80, 120, 150, 200, 220});
      d.alpha_step = By(s, {10, 20, 30, 40, 40});
      d.random = false;
      // There is one entry per row key, in row order, and each starts at the peak alpha. A press
      // sets that entry's alpha to 0, and StepRowFlash raises it again.
      const auto rows = KbRowLists();
      for (int r = 0; r < kKbRows; ++r)
        for (std::uint8_t k : rows[static_cast<std::size_t>(r)])
          d.entries.push_back({in.option ? kKbRowColours[r] : d.colour, d.target_alpha, k});
      return d;
    }
    default:
      // Effect numbers without a preview, such as 4, 6 or 14, give no descriptor.
      return std::nullopt;
  }
}

}  // namespace nimbrel
