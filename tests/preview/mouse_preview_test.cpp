// The mouse lighting preview's frames, checked against values worked out by
// hand, and the blend through the mark map on a tiny picture.
#include <gtest/gtest.h>

#include <vector>

#include "ui/preview/mouse_preview.h"

namespace nimbrel {
namespace {

constexpr PreviewColour kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

TEST(MousePreview, GradientBlendsAndNeverReadsPastItsLastColour) {
  const std::vector<PreviewColour> c = {kRed, kBlue};  // total 100: one segment
  struct Case {
    double position;
    PreviewColour expected;
  };
  for (const Case& k : {Case{0, kRed}, Case{50, 0x7F007F}, Case{99, 0xFC0002}, Case{100, kBlue}, Case{150, kBlue}}) {
    SCOPED_TRACE(k.position);
    EXPECT_EQ(PreviewGradient(c, 100, k.position), k.expected);
  }
  // 8 colours over 1000 units (kind 5): exactly 1000 takes the last colour.
  const std::vector<PreviewColour> eight = {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kGreen};
  EXPECT_EQ(PreviewGradient(eight, 1000, 1000), kGreen);
  EXPECT_EQ(PreviewGradient(std::vector<PreviewColour>{kWhite}, 100, 30), kWhite);
  EXPECT_EQ(PreviewGradient({}, 100, 30), 0u);
}

TEST(MousePreview, IntervalsFollowKindAndSpeed) {
  struct Case {
    int kind, speed, interval;
  };
  const Case cases[] = {{1, 1, 0},    {2, 1, 200},  {2, 2, 100},  {2, 3, 30},  {3, 1, 70},   {3, 3, 30},
                        {4, 1, 350},  {4, 2, 250},  {4, 3, 150},  {5, 10, 20}, {8, 3, 18},   {9, 1, 600},
                        {9, 2, 400},  {9, 3, 150},  {9, 7, 500},  {0, 1, 0},   {7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " speed " << c.speed);
    MousePreview p;
    p.Set({c.kind, {kRed, kGreen}, 10, c.speed, 2, false});
    EXPECT_EQ(p.IntervalMs(), c.interval);
  }
}

TEST(MousePreview, KindsOneToFourLightTheWholeArea) {
  MousePreview p;
  p.Set({1, {0x123456}, 10, 1, 2, false});
  p.Step();
  EXPECT_TRUE(p.Frame().lit);
  for (PreviewColour c : p.Frame().band) EXPECT_EQ(c, 0x123456u);
  // Kind 4: two colours scaled by brightness 5 (each channel x 5 / 10), alternating.
  p.Set({4, {0xC864FF, kGreen}, 5, 1, 2, false});
  p.Step();
  EXPECT_EQ(p.Frame().band[0], 0x64327Fu);
  p.Step();
  EXPECT_EQ(p.Frame().band[149], 0x007F00u);
  p.Step();
  EXPECT_EQ(p.Frame().band[0], 0x64327Fu);
  // Kind 2: 7 colours and the first again over 200 units; one unit a frame.
  p.Set({2, {kRed, kBlue}, 10, 1, 2, false});  // red, blue, red: segments of 100
  std::vector<PreviewColour> seen;
  for (int i = 0; i < 201; ++i) {
    p.Step();
    seen.push_back(p.Frame().band[0]);
  }
  EXPECT_EQ(seen[0], kRed);
  EXPECT_EQ(seen[100], kBlue);
  EXPECT_EQ(seen[150], 0x7F007Fu);
  EXPECT_EQ(seen[200], kRed) << "back to 0 at 200";
}

TEST(MousePreview, BreathingFadesEachColourToTheMinimumThenTakesTheNext) {
  MousePreview p;
  p.Set({3, {kWhite, kRed}, 10, 1, 2, false});
  p.Step();
  EXPECT_EQ(p.Frame().band[0], kWhite);  // level 255
  p.Step();
  EXPECT_EQ(p.Frame().band[0], 0xFAFAFAu);  // level 250
  // 255 -> 20 in steps of 5: the 47th frame shows level 25, then the next
  // colour starts at the minimum and rises.
  for (int i = 0; i < 45; ++i) p.Step();
  EXPECT_EQ(p.Frame().band[0], 0x191919u);
  p.Step();
  EXPECT_EQ(p.Frame().band[0], ScaleColour(kRed, 20, 255));
  p.Step();
  EXPECT_EQ(p.Frame().band[0], ScaleColour(kRed, 25, 255));
}

TEST(MousePreview, Kind5MovesTheGradientAcrossTheBands) {
  MousePreview p;
  // Brightness 10 keeps the colours; 7 given colours and the first again.
  const std::vector<PreviewColour> seven = {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue};
  p.Set({5, seven, 10, 10, 1, false});  // direction 1: band b starts at 2b
  p.Step();
  const std::vector<PreviewColour> eight = {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kRed};
  for (int b : {0, 1, 75, 149}) EXPECT_EQ(p.Frame().band[b], PreviewGradient(eight, 1000, 2 * b)) << b;
  EXPECT_EQ(p.Frame().band[0], kRed);
  EXPECT_EQ(p.Frame().band[1], PreviewGradient(eight, 1000, 2));
  p.Step();  // every band moved on by the step (10)
  EXPECT_EQ(p.Frame().band[0], PreviewGradient(eight, 1000, 10));
  // Direction 2 starts band b at 2 (149 - b); a band reaching 1000 takes the last colour.
  p.Set({5, seven, 10, 2, 2, false});
  p.Step();
  EXPECT_EQ(p.Frame().band[149], kRed);
  EXPECT_EQ(p.Frame().band[0], PreviewGradient(eight, 1000, 298));
  for (int i = 0; i < 351; ++i) p.Step();  // band 0: 298 + 351 * 2 = 1000
  EXPECT_EQ(p.Frame().band[0], kRed) << "the last colour (the first again) at exactly 1000";
}

TEST(MousePreview, Kind9RotatesAndItsLastBandsTakeTheLastColour) {
  MousePreview p;
  const std::vector<PreviewColour> seven = {kRed, kGreen, kBlue, kWhite, 0x808080, 0x00FFFF, 0xFF00FF};
  p.Set({9, seven, 10, 1, 1, false});
  p.Step();
  EXPECT_EQ(p.Frame().band[0], kRed);
  EXPECT_EQ(p.Frame().band[70 / 3 + 1], PreviewGradient(seven, 420, 3 * (70 / 3 + 1)));
  for (int b = 140; b < 150; ++b) EXPECT_EQ(p.Frame().band[b], 0xFF00FFu) << b;
  p.Step();  // rotated by one colour
  EXPECT_EQ(p.Frame().band[0], kGreen);
  EXPECT_EQ(p.Frame().band[145], kRed);
  p.Set({9, seven, 5, 1, 2, false});  // backwards, at half brightness
  p.Step();
  p.Step();
  EXPECT_EQ(p.Frame().band[0], ScaleColour(0xFF00FF, 5, 10));
}

TEST(MousePreview, CometRunsDownFadingItsTailThenTakesTheNextColour) {
  MousePreview p;
  p.Set({8, {kWhite, kRed}, 10, 10, 2, false});
  p.Step();  // head at band 0
  EXPECT_EQ(p.Frame().band[0], kWhite);
  EXPECT_EQ(p.Frame().band[1], 0u);
  p.Step();  // head at band 10: band 9 is 5 units behind, band 0 50 units
  EXPECT_EQ(p.Frame().band[10], kWhite);
  EXPECT_EQ(p.Frame().band[9], ScaleColour(kWhite, 415, 420));
  EXPECT_EQ(p.Frame().band[0], ScaleColour(kWhite, 370, 420));
  EXPECT_EQ(p.Frame().band[11], 0u);
  // The head passes the end, the tail fades out, then red starts at band 0.
  int frames = 0;
  while (p.Frame().band[0] != kRed && frames < 100) {
    p.Step();
    ++frames;
  }
  EXPECT_LT(frames, 100);
  EXPECT_EQ(p.Frame().band[1], 0u);
}

TEST(MousePreview, BlendGoesThroughTheMarkMapPixelByPixel) {
  // 2 x 4 picture: rows 0..2 are band 0, row 3 band 1.
  MarkedPicture pic;
  pic.width = 2;
  pic.height = 4;
  pic.pixels = {0xFF102030, 0xFF102030, 0xFF000000, 0xFFFFFFFF, 0xFF646464, 0xFF646464, 0xFF0A0B0C, 0xFF0A0B0C};
  pic.alpha = {0, 255, 128, 128, 1, 0, 255, 77};
  MousePreviewFrame frame;
  frame.lit = true;
  frame.band.fill(0x0000FF);  // red
  frame.band[1] = 0xFF0000;   // blue
  std::vector<std::uint32_t> out(8);
  BlendMouseFrame(pic, frame, out);
  // channel = (c * a + p * (255 - a)) / 255
  EXPECT_EQ(out[0], 0xFF102030u);                        // a = 0: the picture
  EXPECT_EQ(out[1], 0xFFFF0000u);                        // a = 255: the colour
  EXPECT_EQ(out[2], 0xFF800000u);                        // 255*128/255 = 128 red over black
  EXPECT_EQ(out[3], 0xFFFF7F7Fu);                        // red over white: 255, 127, 127
  EXPECT_EQ(out[4], 0xFF646363u);                        // r (255 + 100*254)/255 = 100, g b 25400/255 = 99
  EXPECT_EQ(out[5], 0xFF646464u);
  EXPECT_EQ(out[6], 0xFF0000FFu);                        // band 1 is blue
  EXPECT_EQ(out[7], 0xFF060755u);                        // r 1780/255 = 6, g 1958/255 = 7, b 21771/255 = 85
}

TEST(MousePreview, BlendingOnlyTheMarkedRunsGivesEveryPixelTheSameValue) {
  // Rows of odd widths (the four-pixel steps and their remainders), marks
  // of every strength, unmarked gaps.
  for (int w : {1, 3, 4, 7, 33}) {
    SCOPED_TRACE(w);
    MarkedPicture pic;
    pic.width = w;
    pic.height = 9;
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < w * 9; ++i) {
      pic.pixels.push_back(0xFF000000u | (next() >> 8));
      const std::uint32_t r = next() >> 24;
      pic.alpha.push_back(static_cast<std::uint8_t>(r % 3 == 0 ? 0 : r));
    }
    MousePreviewFrame frame;
    frame.lit = true;
    for (std::size_t b = 0; b < frame.band.size(); ++b) frame.band[b] = next() & 0xFFFFFF;
    std::vector<std::uint32_t> whole(pic.pixels.size()), by_runs(pic.pixels.size()), expected(pic.pixels.size());
    BlendMouseFrame(pic, frame, whole);
    IndexMarks(pic);
    ASSERT_FALSE(pic.runs.empty());
    BlendMouseFrame(pic, frame, by_runs);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * w + x);
        const std::uint32_t c = frame.band[static_cast<std::size_t>(y / 3)], p = pic.pixels[i], a = pic.alpha[i];
        auto ch = [&](std::uint32_t cc, std::uint32_t pp) { return (cc * a + pp * (255 - a)) / 255; };
        expected[i] = 0xFF000000u | ch(c & 0xFF, (p >> 16) & 0xFF) << 16 | ch((c >> 8) & 0xFF, (p >> 8) & 0xFF) << 8 |
                      ch((c >> 16) & 0xFF, p & 0xFF);
      }
    EXPECT_EQ(whole, expected);
    EXPECT_EQ(by_runs, expected);
  }
}

TEST(MousePreview, WithoutAMarkMapOrAFrameThePictureStays) {
  MarkedPicture pic;
  pic.width = 1;
  pic.height = 1;
  pic.pixels = {0xFF123456};
  MousePreviewFrame frame;
  frame.lit = true;
  frame.band.fill(0x0000FF);
  std::vector<std::uint32_t> out(1);
  BlendMouseFrame(pic, frame, out);
  EXPECT_EQ(out[0], 0xFF123456u);
  pic.alpha = {255};
  frame.lit = false;
  BlendMouseFrame(pic, frame, out);
  EXPECT_EQ(out[0], 0xFF123456u);
  // An empty picture and a short output buffer do nothing unsafe.
  MarkedPicture empty;
  BlendMouseFrame(empty, frame, out);
  std::vector<std::uint32_t> none;
  pic.alpha = {255};
  frame.lit = true;
  BlendMouseFrame(pic, frame, none);
}

}  // namespace
}  // namespace nimbrel
