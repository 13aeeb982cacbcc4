/*
 * Colour helpers for the keyboard lighting preview. The pick functions draw indexes from a
 * KbRandom. ScaleColour and BlendColour work each of the three low bytes separately and keep the
 * low 8 bits of each channel. GradientColour finds the segment that contains a position and blends
 * between that segment's two colours with BlendColour.
 */
#include "ui/preview/keyboard_colour.h"

namespace nimbrel {

Colour PickDifferent(KbRandom& rng, std::span<const Colour> set, Colour previous) {
  // An empty set returns 0 and draws no random number.
  if (set.empty()) return 0;
  bool any_other = false;
  for (Colour c : set) any_other |= c != previous;
  // Each rejected draw uses up one number from rng, so a scripted sequence must supply the
  // retries.
  for (;;) {
    const Colour c = set[static_cast<std::size_t>(rng.Next(static_cast<int>(set.size())))];
    if (c != previous || !any_other) return c;
  }
}

Colour PickAny(KbRandom& rng, std::span<const Colour> set) {
  if (set.empty()) return 0;
  return set[static_cast<std::size_t>(rng.Next(static_cast<int>(set.size())))];
}

Colour ScaleColour(Colour c, int level) {
  Colour out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Example: the channel 0xFF at level 5 gives 255 × 5 / 10 = 127.
    const int ch = static_cast<int>((c >> shift) & 0xFF) * level / 10;
    out |= static_cast<Colour>(ch & 0xFF) << shift;
  }
  return out;
}

Colour BlendColour(Colour target, Colour start, float steps, float step) {
  if (steps <= 0.0f) return target & 0xFFFFFF;
  Colour out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float s = static_cast<float>((start >> shift) & 0xFF);
    const float t = static_cast<float>((target >> shift) & 0xFF);
    // Example: start 0, target 0xFF, 10 steps, step 5 gives 0 + 5 × 255 / 10 = 127.5, truncated to
    // 127.
    const int ch = static_cast<int>(s + step * (t - s) / steps);
    out |= static_cast<Colour>(ch & 0xFF) << shift;
  }
  return out;
}

Colour GradientColour(int n, std::span<const Colour> colours, int total, int position) {
  if (n <= 0 || colours.empty()) return 0;
  if (n > static_cast<int>(colours.size())) n = static_cast<int>(colours.size());
  if (n == 1 || total <= 0) return colours[0];
  // Example: 3 colours over 100 steps make segments of 50; position 75 gives i = 1 and blends
  // halfway from colours[1] to colours[2], and position 100 gives i = 2, so it returns colours[2].
  const float segment = static_cast<float>(total) / static_cast<float>(n - 1);
  const int i = position < 0 ? 0 : static_cast<int>(static_cast<float>(position) / segment);
  if (i >= n - 1) return colours[static_cast<std::size_t>(n - 1)];
  return BlendColour(colours[static_cast<std::size_t>(i + 1)], colours[static_cast<std::size_t>(i)], segment,
                     static_cast<float>(position) - static_cast<float>(i) * segment);
}

}  // namespace nimbrel
