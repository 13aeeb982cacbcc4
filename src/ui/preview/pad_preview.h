// The pad lighting preview: one colour per light-ring cell and frame, for
// the pad effect being edited. Each pad effect plays one of the picture
// previews' animations (constant, blend, breathing, alternating, moving
// gradient, comet, colour cycle) around the ring; the intervals follow the
// speed as the picture previews' table has them.
#pragma once

#include <cstdint>
#include <vector>

#include "descriptions/global_settings.h"

namespace nimbrel {

// The animations, numbered as the picture previews' kinds.
enum class PadAnimation { kOff = 0, kConstant = 1, kBlend = 2, kBreathing = 3, kAlternate = 4, kWave = 5,
                          kComet = 8, kCycle = 9 };

struct PadPreviewSettings {
  int effect = 0;                // 0..10
  int speed = 2;                 // 1..3
  int brightness = 0x100;        // 0x20, 0x50, 0x70, 0x100
  bool clockwise = true;
  std::vector<Colour> colours;   // the selected swatches' colours, in order
};

// The swatch defaults, used by the effects that show no swatches.
inline constexpr Colour kPadDefaultColours[7] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF0080, 0x03C6FA, 0x6A03FA, 0xFFFFFF};

PadAnimation PadAnimationOf(int effect);
// The brightness as a step 1..10 of the colours.
int PadBrightnessStep(int brightness);

class PadPreview {
 public:
  // The ring's cell count (at most 820); every cell gets its own entry.
  void SetCellCount(int cells);
  int CellCount() const { return static_cast<int>(colours_.size()); }
  // Starts the effect and computes its first frame.
  void SetPreview(const PadPreviewSettings& s);
  void Step();
  int Interval() const { return interval_; }
  PadAnimation Animation() const { return animation_; }
  const std::vector<Colour>& Colours() const { return colours_; }

 private:
  void Fill(Colour c);

  PadAnimation animation_ = PadAnimation::kOff;
  int interval_ = 0;
  std::vector<Colour> palette_;  // scaled by the brightness
  std::vector<Colour> colours_;  // one per cell
  bool clockwise_ = true;
  int step_ = 1;       // wave and comet advance
  int position_ = 0;   // blend, wave offset, comet head, cycle index
  int index_ = 0;      // breathing, alternate, comet colour
  int level_ = 255;    // breathing level 20..255
  bool rising_ = false;
  int tail_fade_ = 0;  // comet: the fading-out after a lap
};

}  // namespace nimbrel
