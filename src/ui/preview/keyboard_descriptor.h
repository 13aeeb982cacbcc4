// The keyboard lighting preview's descriptor: what one preview kind needs
// to play, filled by the keyboard lighting page from the effect's settings
// and played by the keyboard picture. The kind is the keyboard effect number
// it previews; the interval is the frame time in milliseconds (0: the first
// frame only). Each kind uses its own group of fields below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "descriptions/global_settings.h"
#include "ui/preview/keyboard_colour.h"
#include "ui/preview/keyboard_layouts.h"

namespace nimbrel {

inline constexpr int kKbPreviewKeys = 140;  // keys a preview may animate
inline constexpr int kKbRippleSlots = 10;

// Kinds 7 and 13: a group of keys cycling through the colours on its own
// timer.
struct KbWaveGroup {
  KeyIdList keys;
  int timer = 0;
  int step = 0;
};

// Kind 12: one ring's keys, each with its colour.
struct KbRingKey {
  std::uint8_t key = 0;
  Colour colour = 0;
};

// Kind 15: a rain column and where its drop is (-1 = idle).
struct KbRainColumn {
  KeyIdList keys;
  int position = -1;
};

// Kinds 17, 18, 21 and 24: a fading key.
struct KbFadeEntry {
  Colour colour = 0;
  int alpha = 0;
  std::uint8_t key = 0;  // kind 24: the key id of its row list
};

// Kind 19: a ripple running out both ways along a row (-1 = that end done).
struct KbRipple {
  int row = -1;
  int left = -1;
  int right = -1;
  bool Idle() const { return left < 0 && right < 0; }
};

struct KbPreviewDescriptor {
  int kind = 0;
  int interval = 0;

  // Shared fields.
  std::vector<Colour> colours;  // 1: 140 key colours; 2, 22: 6; 3: up to 7; 7: 4; 13: 5; 20: set A
  Colour colour = 0;            // the main colour
  int alpha = 0;
  int level = 10;
  bool random = false;
  Colour last_random = 0;

  // 2 and 22: the gradient.
  int total = 200;
  int position = 0;
  std::vector<int> positions;  // 22: one per key

  // 3: breathing.
  int colour_index = 0;
  bool rising = false;
  int min_alpha = 5;
  int max_alpha = 180;
  bool random_done = false;

  // 5: the marquee.
  KeyIdList path;

  // 7 and 13: the waves.
  int hold = 0;
  int transition = 0;
  int transition_steps = 0;
  std::vector<KbWaveGroup> groups;

  // 12: the rings.
  int ring_index = 0;
  int restart_index = kKbRingRestart;
  std::vector<std::vector<KbRingKey>> rings;

  // 15: the rain.
  std::vector<KbRainColumn> rain;

  // 16: the twinkles' last colours.
  std::array<Colour, kKbPreviewKeys> last{};

  // 17, 18, 21, 24: the fading keys.
  int target_alpha = 0;  // 17 start, 18 and 24 maximum, 21 peak
  int alpha_step = 0;
  bool first_frame = true;
  int keys_per_tick = 1;
  std::vector<KbFadeEntry> entries;

  // 19: the ripples.
  std::vector<KeyIdList> rows;
  std::array<KbRipple, kKbRippleSlots> ripples{};
  int fade_step = 0;

  // 20: the diamond, its four points (top, left, bottom, right).
  Point top, left, bottom, right;
  int growth = 0;
  bool active = false;
  int pressed = -1;

  // 23: the columns, each with its colour.
  bool columns = false;
  std::vector<KeyIdList> column_keys;
  std::vector<Colour> column_colours;
};

// What the keyboard lighting page knows when it builds a descriptor.
struct KbPreviewSettings {
  int effect = 0;        // the lighting slot's effect number
  Colour colour = 0;     // the main colour
  int speed = 1;         // 1..SpeedNum
  int brightness = 1;    // 1..BriNum
  bool option = false;
  int direction = 1;     // 1 = left button pressed, 2 = right
  bool direction_shown = false;
  // From the keyboard description.
  int RespireType = 0;
  int MinLightEffectOFF = 0;
  std::array<std::uint8_t, 5> NeonSpeed = {50, 40, 30, 20, 15};
  KbLayoutOptions layout;
};

// The descriptor of an effect; kind 0 is the empty one (a still, cleared
// picture). Nothing for an effect number that has no preview: the page then
// leaves a running preview as it is.
std::optional<KbPreviewDescriptor> BuildKbPreview(const KbPreviewSettings& s, KbRandom& rng);

}  // namespace nimbrel
