// A DPI slider drag repaints the DPI page once per pointer move: one move
// (the slider's dragging message, the selected tile showing the value, the
// page painted offscreen) must fit a 60 Hz frame (16.7 ms) with room to
// spare. Runs offscreen on the bundled data (NIMBREL_DATA_DIR, else the
// source tree's data/ two folders above the program).
// Program: nimbrel_bench_ui_mouse.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/settings_loader.h"
#include "descriptions/text_table.h"
#include "ui/controls/png_slider.h"
#include "ui/main/page.h"
#include "ui/mouse/dpi_dlg.h"

namespace {

using namespace nimbrel;
namespace fs = std::filesystem;

class QuietPrompts : public UserPrompts {
 public:
  void MessageBox(std::string_view, std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<fs::path> ChooseFile(const FileChoice&) override { return std::nullopt; }
};

fs::path DataDir() {
  if (const char* d = std::getenv("NIMBREL_DATA_DIR")) return d;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path() / "data";
}

void BM_DpiSliderDragFrame(benchmark::State& state) {
  const fs::path data = DataDir();
  QuietPrompts prompts;
  GlobalSettings gVar;
  DeviceDescriptions desc;
  const IniFile cfg = IniFile::Load(data / "cfg.ini");
  LoadGlobalSettings(cfg, prompts, gVar);
  LoadDeviceDescriptions(cfg, gVar, prompts, desc);
  TextTable texts;
  texts.LoadTexts(data / "Text" / "en" / "text.xml");
  UiServices services;
  services.skin = MakeSkinContext(gVar, data, &prompts);
  services.gVar = &gVar;
  services.desc = &desc;
  services.texts = &texts;
  services.prompts = &prompts;
  CDpiDlg page(services, nullptr, QPoint(743, 41));
  if (!page.SliderX()) {
    state.SkipWithError("no DPI slider: bundled data not found");
    return;
  }
  page.SelectLevel(0);
  QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
  const auto& values = page.SliderX()->ValueTable();
  std::size_t i = 0;
  for (auto _ : state) {
    SendUiMessage(&page, msg::kSliderMoving, static_cast<std::uintptr_t>(values[i++ % values.size()]),
                  CDpiDlg::kSliderX);
    QPainter p(&frame);
    page.render(&p);
    p.end();
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_DpiSliderDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
