// Colour arithmetic and random colour picks of the keyboard lighting
// preview. Colours are 0x00BBGGRR; channels are worked one byte at a time.
#pragma once

#include <cstdint>
#include <random>
#include <span>

#include "descriptions/global_settings.h"

namespace nimbrel {

// The preview's random numbers. The program seeds it from the clock; tests
// seed it with a fixed value or script the numbers outright.
class KbRandom {
 public:
  virtual ~KbRandom() = default;
  // A number 0..n-1; n must be above 0 (callers check).
  virtual int Next(int n) = 0;
};

class KbSeededRandom : public KbRandom {
 public:
  explicit KbSeededRandom(std::uint32_t seed) : engine_(seed) {}
  int Next(int n) override { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }

 private:
  std::mt19937 engine_;
};

// The three colour sets the effects pick from.
inline constexpr Colour kKbSetA[] = {0x0000FF, 0xFFFF00, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF};
inline constexpr Colour kKbSetB[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF};
inline constexpr Colour kKbSetC[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// Kind 16 twinkles: every other entry is dark.
inline constexpr Colour kKbTwinkle[] = {0x0000FF, 0, 0x00FF00, 0, 0xFF0000, 0, 0xFF00FF};

// A pick from the set that differs from `previous` (any pick when none
// differs, so a set of one colour cannot loop forever).
Colour PickDifferent(KbRandom& rng, std::span<const Colour> set, Colour previous);
// A pick without the rule (kind 12).
Colour PickAny(KbRandom& rng, std::span<const Colour> set);

// Each channel x level / 10, integer division.
Colour ScaleColour(Colour c, int level);
// Each channel = start + step x (target - start) / steps in single precision,
// truncated, its low 8 bits kept. No steps gives the target.
Colour BlendColour(Colour target, Colour start, float steps, float step);
// The colour at `position` of a gradient through n colours spread over
// `total` steps. Positions at or past the last segment take the last colour
// rather than blending towards a colour past the end.
Colour GradientColour(int n, std::span<const Colour> colours, int total, int position);

}  // namespace nimbrel
