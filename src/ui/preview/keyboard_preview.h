// The keyboard lighting preview: plays a descriptor over the key cells of
// the keyboard picture, one frame per timer tick, and reacts to keys typed on
// the real keyboard. Its output is a colour and an opacity per cell, which
// the picture paints and tests read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "descriptions/global_settings.h"
#include "ui/preview/keyboard_descriptor.h"

namespace nimbrel {

inline constexpr int kKbCells = 150;

// One cell of the picture as the preview sees it.
struct KbPreviewCell {
  int key_id = 0;  // virtual-key code (sided modifiers, 253 keypad Enter), 0 = none
  Rect rc;         // in picture pixels
};

struct KbCellLight {
  Colour colour = 0;  // 0 = dark (nothing drawn)
  int alpha = 0;      // 0..255
};

class KbPreview {
 public:
  // rng: where random picks come from; owned by the preview.
  explicit KbPreview(std::unique_ptr<KbRandom> rng);

  // The cells, the number of them that take part (the effect key count) and
  // the picture's size (kind 20's diamond ends once it covers the picture).
  void SetCells(const std::vector<KbPreviewCell>& cells, int key_count, int width, int height);
  int KeyCount() const { return key_count_; }
  // The lowest cell whose key id matches, or -1.
  int FindKeyCell(int key_id) const;

  // Starts a descriptor: every cell's opacity is set (kind 3: its maximum;
  // otherwise 255 for draw type 1, else 200), every colour cleared, and the
  // first frame computed. Refused (false, nothing changes) when the effect
  // key count is above 140.
  bool SetPreview(const KbPreviewDescriptor& d, bool draw_type1);
  // Drops the descriptor: nothing plays, nothing reacts.
  void Clear();
  bool Active() const { return desc_.has_value(); }
  const KbPreviewDescriptor* Descriptor() const { return desc_ ? &*desc_ : nullptr; }
  int Interval() const { return desc_ ? desc_->interval : 0; }
  // Kinds 17, 18, 19, 20 and 24 react to typed keys.
  bool CapturesKeys() const;

  // The next frame.
  void Step();
  // A key typed on the real keyboard (generic Shift, Ctrl, Alt count as the
  // left ones).
  void OnKeyPressed(int key_id);

  const std::array<KbCellLight, kKbCells>& Lights() const { return lights_; }
  std::array<KbCellLight, kKbCells>& MutableLights() { return lights_; }

 private:
  int CellOf(int key_id) const;  // -1 when the key is not an animated cell
  void Light(int cell, Colour c, int alpha);
  void LightColour(int cell, Colour c);
  void Dark(int cell);
  Colour RandomA();

  void StepGradient();
  void StepBreathing();
  void StepMarquee();
  void StepWave();
  void StepRings();
  void StepRain();
  void StepTwinkle();
  void StepFade();
  void StepFadeIn();
  void StepRipple();
  void StepDiamond();
  void StepKeyGradient();
  void StepColumns();
  void StepRowFlash();

  std::unique_ptr<KbRandom> rng_;
  std::vector<KbPreviewCell> cells_;
  std::array<std::int16_t, 256> cell_of_id_{};
  int key_count_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::optional<KbPreviewDescriptor> desc_;
  std::array<KbCellLight, kKbCells> lights_{};
};

// The kinds the preview plays, for the tour and the tests.
inline constexpr int kKbPreviewKinds[] = {1, 2, 3, 5, 7, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

}  // namespace nimbrel
