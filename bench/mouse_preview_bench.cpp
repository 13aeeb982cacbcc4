// The mouse picture's lighting preview: one frame of kind 5 (a gradient
// moving across 150 bands, the heaviest kind) at the bundled picture's size
// (300 x 420) must take at most 0.5 ms, and the blend through the mark map
// must stay within twice a plain copy of the same pixels (the floor: every
// pixel is read and written once either way).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ui/preview/mouse_preview.h"

namespace {

using namespace nimbrel;

constexpr int kWidth = 300;
constexpr int kHeight = 420;

// A picture with a mark map that lights a third of it at varying strength,
// as the bundled mouse's light strips do.
MarkedPicture BenchPicture() {
  MarkedPicture pic;
  pic.width = kWidth;
  pic.height = kHeight;
  pic.pixels.resize(kWidth * kHeight);
  pic.alpha.resize(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto i = static_cast<std::size_t>(y * kWidth + x);
      pic.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFFFFFF);
      pic.alpha[i] = (x / 10) % 3 == 0 ? static_cast<std::uint8_t>((x + y) & 0xFF) : 0;
    }
  return pic;
}

const std::vector<PreviewColour> kSeven = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xFF0080, 0x6A03FA, 0x03C6FA};

void BM_MousePreviewFrameKind5(benchmark::State& state) {
  const MarkedPicture pic = BenchPicture();
  std::vector<std::uint32_t> out(pic.pixels.size());
  MousePreview preview;
  preview.Set({5, kSeven, 8, 18, 2, false});
  for (auto _ : state) {
    preview.Step();
    BlendMouseFrame(pic, preview.Frame(), out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MousePreviewFrameKind5)->Unit(benchmark::kMicrosecond);

void BM_MousePreviewBlendOnly(benchmark::State& state) {
  const MarkedPicture pic = BenchPicture();
  std::vector<std::uint32_t> out(pic.pixels.size());
  MousePreview preview;
  preview.Set({5, kSeven, 8, 18, 2, false});
  preview.Step();
  for (auto _ : state) {
    BlendMouseFrame(pic, preview.Frame(), out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MousePreviewBlendOnly)->Unit(benchmark::kMicrosecond);

// The floor the blend is held against: the same pixels copied as they are.
void BM_MousePreviewPlainCopy(benchmark::State& state) {
  const MarkedPicture pic = BenchPicture();
  std::vector<std::uint32_t> out(pic.pixels.size());
  for (auto _ : state) {
    std::copy(pic.pixels.begin(), pic.pixels.end(), out.begin());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MousePreviewPlainCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
