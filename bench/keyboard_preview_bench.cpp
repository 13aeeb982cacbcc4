// Frames of the keyboard and pad lighting previews, painting included: the
// heaviest keyboard kind (ripples, all ten slots busy, 150 key cells of
// which 140 animate) and the pad ring (820 cells, and the bundled picture's
// ring blended over its mark map). Target: 0.5 ms a frame each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "descriptions/pad_description.h"
#include "ui/keyboard/kb_color_dlg.h"
#include "ui/keyboard/pad_mark_dlg.h"
#include "ui/preview/keyboard_preview.h"
#include "ui/preview/pad_preview.h"

namespace nimbrel {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The product data: NIMBREL_SOURCE_DIR/data, else data/ under the working
// folder.
std::filesystem::path DataDir() {
  const char* s = std::getenv("NIMBREL_SOURCE_DIR");
  return (s ? std::filesystem::path(s) : std::filesystem::current_path()) / "data";
}

SkinContext Skin() {
  SkinContext ctx;
  ctx.skin_dir = ctx.default_dir = DataDir() / "skins";
  return ctx;
}

// 150 cells on a 15 x 10 grid over the picture; the six ripple rows carry
// their keys' ids.
std::vector<KeyCell> GridCells(const std::vector<KeyIdList>& rows) {
  std::vector<KeyCell> cells(150);
  int i = 0;
  for (const auto& row : rows)
    for (std::uint8_t id : row)
      if (i < 150) cells[static_cast<std::size_t>(i++)].key_id = id;
  for (int k = 0; k < 150; ++k) {
    const int x = (k % 15) * 44 + 4, y = (k / 15) * 18 + 2;
    cells[static_cast<std::size_t>(k)].rc = {x, y, x + 40, y + 16};
  }
  return cells;
}

void BM_KeyboardRippleFrame(benchmark::State& state) {
  App();
  const auto rows = KbRippleRows({});
  CKBColorDlg dlg(Skin(), nullptr, std::make_unique<KbSeededRandom>(1));
  dlg.SetOptions(0, 1, 0, 140);
  dlg.SetCells(GridCells(rows), 150);
  KbPreviewSettings s;
  s.effect = 19;
  s.option = true;
  s.speed = 1;  // the slowest fade keeps the most keys lit
  KbSeededRandom rng(2);
  dlg.SetPreview(*BuildKbPreview(s, rng));
  QImage img(dlg.size(), QImage::Format_ARGB32_Premultiplied);
  int typed = 0;
  for (auto _ : state) {
    // Keep every ripple slot busy: a typed key joins any slot that ended.
    for (int i = 0; i < 10; ++i) dlg.OnKeyPressed(rows[static_cast<std::size_t>(typed++ % 6)][10]);
    dlg.Tick();
    img.fill(Qt::transparent);
    dlg.Render(img);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_KeyboardRippleFrame)->Unit(benchmark::kMicrosecond);

void BM_PadRingFrame820(benchmark::State& state) {
  PadPreview p;
  p.SetCellCount(820);
  PadPreviewSettings s;
  s.effect = 0;  // the moving gradient: every cell its own colour
  s.speed = 3;
  p.SetPreview(s);
  for (auto _ : state) {
    p.Step();
    benchmark::DoNotOptimize(p.Colours().data());
  }
}
BENCHMARK(BM_PadRingFrame820)->Unit(benchmark::kMicrosecond);

void BM_PadPictureFrame(benchmark::State& state) {
  App();
  CPadMarkDlg dlg(Skin(), nullptr);
  dlg.BuildPicture(PadDescription{});
  PadPreviewSettings s;
  s.effect = 0;
  dlg.SetPreview(s);
  for (auto _ : state) {
    dlg.Tick();  // the next colours and the picture blended over the mark map
    benchmark::DoNotOptimize(dlg.Frame().constBits());
  }
  state.counters["cells"] = static_cast<double>(dlg.Ring().cells.size());
}
BENCHMARK(BM_PadPictureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nimbrel
