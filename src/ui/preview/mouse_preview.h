// The mouse picture's lighting preview, in plain C++: the lighting page says
// which kind of animation, which colours, brightness, speed and direction;
// MousePreview computes one frame after the other as a list of colours (one
// for the whole light area, or one per band of three pixel rows), and
// BlendMouseFrame lays a frame over the picture through its mark map.
//
//   MousePreview preview;
//   preview.Set({.kind = 5, .colours = {...}, .brightness = 8, .speed = 10});
//   preview.Step();                       // the first frame
//   BlendMouseFrame(picture, preview.Frame(), out);
//   ... every preview.IntervalMs(): Step() and blend again
//
// Colours are 0x00BBGGRR; the blended pixels are 0xAARRGGBB (opaque).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace nimbrel {

using PreviewColour = std::uint32_t;  // 0x00BBGGRR

inline constexpr int kPreviewBands = 150;  // bands of 3 pixel rows, from the top
inline constexpr int kPreviewBandRows = 3;
inline constexpr int kPreviewMaxColours = 8;

// What a lighting page asks the picture to show.
struct MousePreviewInput {
  int kind = 0;                        // 1, 2, 3, 4, 5, 6, 8, 9; anything else shows nothing
  std::vector<PreviewColour> colours;  // at most 8 are used
  int brightness = 10;                 // step 1..10 (kinds 4, 5, 8, 9 scale their colours by it)
  int speed = 1;                       // kinds 2, 3, 4, 9: 1..3; kinds 5, 6, 8: the position step
  int direction = 2;                   // kinds 5, 8, 9: 1 or 2
  bool bounce = false;                 // kind 8: turn at the end instead of starting the next colour
};

// One frame: every band's colour (kinds 1 to 4 give all bands one colour),
// or nothing to show.
struct MousePreviewFrame {
  bool lit = false;
  std::array<PreviewColour, kPreviewBands> band{};
};

// Gradient through n colours over `total` units: the colour at `position`.
// A position at or past the last colour takes the last colour.
PreviewColour PreviewGradient(std::span<const PreviewColour> colours, double total, double position);
// Each channel x step / 10 (integer division).
PreviewColour ScaleColour(PreviewColour c, int numerator, int denominator);

class MousePreview {
 public:
  void Set(const MousePreviewInput& input);
  // The frame interval; 0: a still picture (no timer).
  int IntervalMs() const { return interval_ms_; }
  // Computes the next frame.
  void Step();
  const MousePreviewFrame& Frame() const { return frame_; }
  const MousePreviewInput& Input() const { return input_; }

 private:
  void StepComet();

  MousePreviewInput input_;
  std::vector<PreviewColour> colours_;  // as the kind uses them (scaled, first repeated, ...)
  MousePreviewFrame frame_;
  int interval_ms_ = 0;
  int position_ = 0;                              // kinds 2, 6
  std::array<int, kPreviewBands> band_pos_{};     // kind 5
  int index_ = 0;                                 // kinds 3, 4, 8, 9
  int level_ = 255;                               // kind 3
  bool rising_ = false;                           // kind 3
  int head_ = 0;                                  // kind 8
  int fade_ = 0;                                  // kind 8: units of the fade-out after the end
  int direction_ = 2;                             // kind 8
};

// The picture as the preview needs it: the composed normal picture's pixels
// (0xAARRGGBB, opaque) and the mark map's weights (0 = not lit).
struct MarkedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width x height, row by row
  std::vector<std::uint8_t> alpha;    // width x height, or empty: no mark map
  // The runs of marked pixels (IndexMarks): a frame copies the picture and
  // blends only these. Empty: every pixel goes through the blend.
  struct Run {
    std::uint32_t row, begin, end;  // pixels [begin, end) of the row
  };
  std::vector<Run> runs;
};

// Finds the runs of marked pixels of the mark map (once, after loading it).
void IndexMarks(MarkedPicture& picture);

// out (width x height, row by row) = the picture with every marked pixel
// blended with its band's colour: channel = (c * a + p * (255 - a)) / 255,
// the exact value of c * a/255 + p * (1 - a/255), truncated.
void BlendMouseFrame(const MarkedPicture& picture, const MousePreviewFrame& frame, std::span<std::uint32_t> out);

}  // namespace nimbrel
