/*
 * Turns a pad lighting effect into one colour per ring cell for each frame. SetPreview maps the
 * effect number to an animation, scales the chosen colours (or the seven defaults) by the
 * brightness step, resets the counters, picks the interval and computes the first frame. Each
 * later Step writes every cell from the counters and then advances them. SetCellCount must size
 * the ring first, since Step does nothing while there are no cells.
 */
#include "ui/preview/pad_preview.h"

#include <algorithm>

#include "ui/preview/keyboard_colour.h"
#include "ui/preview/pad_ring.h"

namespace nimbrel {
namespace {

// Truncates each of the low three channels to channel × level / 255 and drops the top byte:
// channel 200 at level 20 gives 15.
Colour ScaleBy255(Colour c, int level) {
  Colour out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= static_cast<Colour>((static_cast<int>((c >> shift) & 0xFF) * level / 255) & 0xFF) << shift;
  return out;
}

// Speeds other than 1..3 take `other`.
int BySpeed(int speed, int v1, int v2, int v3, int other) {
  return speed == 1 ? v1 : speed == 2 ? v2 : speed == 3 ? v3 : other;
}

// Comet: the tail fades from the colour to black over this many units, 5
// units a cell.
constexpr int kCometFade = 420;
constexpr int kCometUnitsPerCell = 5;

}  // namespace

PadAnimation PadAnimationOf(int effect) {
  // Indexed by effect number; effects outside 0..10 are off.
  static constexpr PadAnimation kByEffect[] = {
      PadAnimation::kWave,  PadAnimation::kConstant,  PadAnimation::kComet, PadAnimation::kBreathing,
      PadAnimation::kBlend, PadAnimation::kCycle,     PadAnimation::kAlternate, PadAnimation::kCycle,
      PadAnimation::kWave,  PadAnimation::kComet,     PadAnimation::kOff};
  return effect >= 0 && effect < static_cast<int>(std::size(kByEffect)) ? kByEffect[effect] : PadAnimation::kOff;
}

// Any other value, 0x100 included, means full brightness.
int PadBrightnessStep(int brightness) {
  switch (brightness) {
    case 0x20: return 2;
    case 0x50: return 5;
    case 0x70: return 7;
    default: return 10;
  }
}

void PadPreview::SetCellCount(int cells) {
  // Clamped to 0..820 cells, each reset to black.
  colours_.assign(static_cast<std::size_t>(std::clamp(cells, 0, kPadMaxRingCells)), 0);
}

void PadPreview::Fill(Colour c) { std::fill(colours_.begin(), colours_.end(), c); }

void PadPreview::SetPreview(const PadPreviewSettings& s) {
  animation_ = PadAnimationOf(s.effect);
  clockwise_ = s.clockwise;
  const std::vector<Colour> src =
      s.colours.empty() ? std::vector<Colour>(std::begin(kPadDefaultColours), std::end(kPadDefaultColours)) : s.colours;
  // Breathing scales by its own level; the others once by the brightness.
  const int bright = animation_ == PadAnimation::kBreathing ? 10 : PadBrightnessStep(s.brightness);
  palette_.clear();
  for (Colour c : src) palette_.push_back(ScaleColour(c & 0xFFFFFF, bright));
  // Every counter restarts, so any change of settings replays the animation from its first frame.
  position_ = index_ = tail_fade_ = 0;
  level_ = 255;
  rising_ = false;
  switch (animation_) {
    case PadAnimation::kOff: interval_ = 0; break;
    case PadAnimation::kConstant: interval_ = 0; break;
    case PadAnimation::kBlend: interval_ = BySpeed(s.speed, 200, 100, 30, 100); break;
    case PadAnimation::kBreathing: interval_ = BySpeed(s.speed, 70, 50, 30, 50); break;
    case PadAnimation::kAlternate: interval_ = BySpeed(s.speed, 350, 250, 150, 250); break;
    case PadAnimation::kWave: interval_ = 20; step_ = BySpeed(s.speed, 5, 10, 18, 10); break;
    case PadAnimation::kComet: interval_ = 18; step_ = BySpeed(s.speed, 1, 2, 3, 2); break;
    case PadAnimation::kCycle: interval_ = BySpeed(s.speed, 600, 400, 150, 500); break;
  }
  Fill(0);
  // For kOff, Step returns at once and the ring stays black from Fill(0).
  Step();
}

void PadPreview::Step() {
  const int n = static_cast<int>(colours_.size());
  const int pn = static_cast<int>(palette_.size());
  // Without cells or colours, the previous colours stay as they are.
  if (n == 0 || pn == 0 || animation_ == PadAnimation::kOff) return;
  // The gradient through the colours and back to the first.
  std::vector<Colour> loop = palette_;
  loop.push_back(palette_[0]);
  const int ln = static_cast<int>(loop.size());
  switch (animation_) {
    case PadAnimation::kOff: break;
    case PadAnimation::kConstant: Fill(palette_[0]); break;
    case PadAnimation::kBlend:
      Fill(GradientColour(ln, loop, 200, position_));
      if (++position_ >= 200) position_ = 0;
      break;
    case PadAnimation::kBreathing:
      Fill(ScaleBy255(palette_[static_cast<std::size_t>(index_ % pn)], level_));
      level_ += rising_ ? 5 : -5;
      // The level moves before the checks: 25 becomes 20, which switches to the next colour, shown
      // rising from 20 on the next Step.
      if (level_ <= 20) {
        level_ = 20;
        index_ = (index_ + 1) % pn;
        rising_ = true;
      } else if (level_ >= 255) {
        level_ = 255;
        rising_ = false;
      }
      break;
    case PadAnimation::kAlternate:
      Fill(palette_[static_cast<std::size_t>(index_ % std::min(pn, 2))]);
      // With one colour the modulus is 1, so only palette_[0] shows.
      index_ = (index_ + 1) % 2;
      break;
    case PadAnimation::kWave:
      // The gradient spread once round the ring; the cells run anticlockwise,
      // so a clockwise wave moves towards lower cell numbers.
      for (int i = 0; i < n; ++i) {
        // Cell i starts i × 1000 / n units along; with 400 cells, cell 100 sits at 250 plus the
        // offset. Anticlockwise adds 1000 − step, the same as subtracting step modulo 1000.
        const int at = (static_cast<int>(static_cast<long>(i) * 1000 / n) + position_) % 1000;
        colours_[static_cast<std::size_t>(i)] = GradientColour(ln, loop, 1000, at);
      }
      position_ = (position_ + (clockwise_ ? step_ : 1000 - step_ % 1000)) % 1000;
      break;
    case PadAnimation::kComet: {
      const Colour c = palette_[static_cast<std::size_t>(index_ % pn)];
      for (int i = 0; i < n; ++i) {
        // How far behind the head cell i is, in running order.
        const int head = clockwise_ ? n - 1 - position_ : position_;
        const int behind = clockwise_ ? i - head : head - i;
        // Clockwise, the head runs down from the last cell and higher cells trail it. Each cell
        // behind adds 5 units; cells ahead, or 420 units or more along, are black.
        int units = behind * kCometUnitsPerCell + tail_fade_;
        if (behind < 0 || units >= kCometFade) {
          colours_[static_cast<std::size_t>(i)] = 0;
          continue;
        }
        colours_[static_cast<std::size_t>(i)] = BlendColour(0, c, static_cast<float>(kCometFade), static_cast<float>(units));
      }
      // The head stops at the last cell; then the tail fades by 5 × step units per frame (42
      // frames at step 2) before the next colour restarts at position 0.
      if (position_ < n - 1) {
        position_ = std::min(position_ + step_, n - 1);
      } else if ((tail_fade_ += kCometUnitsPerCell * step_) >= kCometFade) {
        // The tail has faded out: the next colour starts again.
        tail_fade_ = 0;
        position_ = 0;
        index_ = (index_ + 1) % pn;
      }
      break;
    }
    case PadAnimation::kCycle:
      for (int i = 0; i < n; ++i)
        colours_[static_cast<std::size_t>(i)] =
            GradientColour(ln, loop, 420, static_cast<int>((static_cast<long>(i) * 420 / n + position_ * 60) % 420));
      // Seven positions of 60 units make one 420-unit lap; anticlockwise adds 6, which is −1
      // modulo 7. Position 3 shifts every cell by 180.
      position_ = (position_ + (clockwise_ ? 1 : 6)) % 7;
      break;
  }
}

}  // namespace nimbrel
