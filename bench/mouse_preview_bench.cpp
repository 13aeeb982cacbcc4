// The mouse picture's lighting preview: one frame of kind 5 (a gradient
// moving across 150 bands, the heaviest kind) at the bundled picture's size
// (300 x 420) must take at most 0.5 ms, and the blend through the mark map
// must stay within twice a plain copy of the same pixels (the floor: every
// pixel is read and written once either way; the blend copies the picture
// and recolours only the runs the mark map lights).
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ui/preview/mouse_preview.h"

namespace {

using namespace nimbrel;

constexpr int kWidth = 300;
constexpr int kHeight = 420;

// The bundled picture and mark map (NIMBREL_DATA_DIR, else the source
// tree's data/ two folders above the program); without them, a picture
// whose mark map lights a third of it at varying strength.
MarkedPicture BenchPicture() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path data = std::getenv("NIMBREL_DATA_DIR")
                            ? fs::path(std::getenv("NIMBREL_DATA_DIR"))
                            : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path() / "data";
  const QImage normal(QString::fromStdString((data / "skins" / "mouse" / "mouse_nr.png").string()));
  const QImage mark(QString::fromStdString((data / "skins" / "mouse" / "ms_mk.skn").string()), "PNG");
  MarkedPicture pic;
  if (!normal.isNull() && normal.size() == mark.size()) {
    const QImage rgb = normal.convertToFormat(QImage::Format_RGB32);
    const QImage argb = mark.convertToFormat(QImage::Format_ARGB32);
    pic.width = rgb.width();
    pic.height = rgb.height();
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        pic.pixels.push_back(rgb.pixel(x, y));
        pic.alpha.push_back(static_cast<std::uint8_t>(qAlpha(argb.pixel(x, y))));
      }
    IndexMarks(pic);
    return pic;
  }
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
  IndexMarks(pic);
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
