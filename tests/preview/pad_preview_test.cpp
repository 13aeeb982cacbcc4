// The pad's light ring cells and its preview.
#include <gtest/gtest.h>

#include "ui/preview/keyboard_colour.h"
#include "ui/preview/pad_preview.h"
#include "ui/preview/pad_ring.h"

namespace nimbrel {
namespace {

TEST(PadRing, CellsRunRoundTheRingWithShortRemainders) {
  // Ring from (10,10) to (16,14), 2 px wide: top 8 px, left 4, bottom 8, right 4.
  const PadRing ring = BuildPadRing({10, 10}, {16, 14}, 2);
  const std::vector<Rect> expected = {
      {14, 8, 17, 10}, {11, 8, 14, 10}, {9, 8, 11, 10},      // top, from the right
      {8, 10, 10, 13}, {8, 13, 10, 14},                      // left, downwards
      {9, 14, 12, 16}, {12, 14, 15, 16}, {15, 14, 17, 16},   // bottom, rightwards
      {16, 11, 18, 14}, {16, 10, 18, 11},                    // right, upwards
  };
  EXPECT_EQ(ring.cells, expected);
  EXPECT_FALSE(ring.over);
}

TEST(PadRing, CellCountLimits) {
  EXPECT_EQ(BuildPadRing({23, 47}, {484, 372}, 16).cells.size(), 536u);  // the bundled ring
  EXPECT_TRUE(BuildPadRing({5, 5}, {5, 5}, 0).cells.empty());
  EXPECT_TRUE(BuildPadRing({100, 100}, {10, 10}, 16).cells.empty());  // corners the wrong way round
  // 2 x (w + 615) / 3 + ... : exactly 820, then one strip more.
  const PadRing exact = BuildPadRing({3, 3}, {3 + 615, 3 + 615}, 0);
  EXPECT_TRUE(exact.cells.empty());  // no width: no area
  const PadRing full = BuildPadRing({10, 10}, {10 + 612, 10 + 615}, 2);
  // top 614 -> 205, left 615 -> 205, bottom 205, right 205 = 820
  EXPECT_EQ(full.cells.size(), 820u);
  EXPECT_FALSE(full.over);
  const PadRing more = BuildPadRing({10, 10}, {10 + 615, 10 + 615}, 2);
  EXPECT_EQ(more.cells.size(), 820u);
  EXPECT_TRUE(more.over);
}

TEST(PadPreview, OneEntryPerCellUpTo820) {
  PadPreview p;
  p.SetCellCount(820);
  PadPreviewSettings s;
  s.effect = 0;
  p.SetPreview(s);
  EXPECT_EQ(p.Colours().size(), 820u);
  EXPECT_NE(p.Colours()[819], 0u);
  p.SetCellCount(5000);
  EXPECT_EQ(p.CellCount(), 820);
  p.SetCellCount(0);
  p.SetPreview(s);
  p.Step();
  EXPECT_TRUE(p.Colours().empty());
}

TEST(PadPreview, EffectsAndTheirFirstFrames) {
  PadPreview p;
  p.SetCellCount(4);
  PadPreviewSettings s;
  s.effect = 1;  // constant, brightness 0x50 = step 5
  s.brightness = 0x50;
  s.colours = {0x0A1E32};
  p.SetPreview(s);
  EXPECT_EQ(p.Interval(), 0);
  EXPECT_EQ(p.Colours(), (std::vector<Colour>(4, ScaleColour(0x0A1E32, 5))));
  s.effect = 6;  // alternating two colours
  s.brightness = 0x100;
  s.colours = {0x0000FF, 0x00FF00};
  s.speed = 3;
  p.SetPreview(s);
  EXPECT_EQ(p.Interval(), 150);
  EXPECT_EQ(p.Colours()[0], 0x0000FFu);
  p.Step();
  EXPECT_EQ(p.Colours()[3], 0x00FF00u);
  s.effect = 3;  // breathing: level 255, then down by 5
  s.colours = {0x0000FF};
  p.SetPreview(s);
  EXPECT_EQ(p.Colours()[0], 0x0000FFu);
  p.Step();
  EXPECT_EQ(p.Colours()[0], 0x0000FAu);  // 255 x 250 / 255
  s.effect = 10;  // off
  p.SetPreview(s);
  EXPECT_EQ(p.Colours(), std::vector<Colour>(4, 0));
  EXPECT_EQ(p.Interval(), 0);
}

TEST(PadPreview, WaveDirectionMovesTheGradientBothWays) {
  PadPreview cw, acw;
  cw.SetCellCount(100);
  acw.SetCellCount(100);
  PadPreviewSettings s;
  s.effect = 0;
  s.speed = 1;
  cw.SetPreview(s);
  s.clockwise = false;
  acw.SetPreview(s);
  EXPECT_EQ(cw.Colours(), acw.Colours());
  cw.Step();
  acw.Step();
  EXPECT_NE(cw.Colours(), acw.Colours());
}

}  // namespace
}  // namespace nimbrel
