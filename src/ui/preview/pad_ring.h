// The pad's light ring cut into cells: four strips around the rectangle from
// ptEft1 to ptEft2, EftGridW wide, cut into cells 3 px long in one running
// order (the top strip from its right end leftwards, the left strip
// downwards, the bottom strip rightwards, the right strip upwards). A
// remainder shorter than 3 px is a last, shorter cell of its strip.
#pragma once

#include <vector>

#include "descriptions/global_settings.h"

namespace nimbrel {

inline constexpr int kPadMaxRingCells = 820;
inline constexpr int kPadRingCellLength = 3;

struct PadRing {
  std::vector<Rect> cells;  // at most kPadMaxRingCells, in running order
  bool over = false;        // the ring gave more cells than that (the rest are dropped)
};

PadRing BuildPadRing(Point pt1, Point pt2, int width);

}  // namespace nimbrel
