// The key pages' speed targets, offscreen: the macro editor opened on 2000
// macros in 50 groups to a painted tree within 50 ms; the function menu of a
// key built and shown within 5 ms; recording keeps up with 50 key events a
// second (one event well under 20 ms, none dropped).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/text_table.h"
#include "model/macro_codec.h"
#include "model/macro_files.h"
#include "model/macro_library.h"
#include "ui/controls/skin_menu.h"
#include "ui/keys/function_menu.h"
#include "ui/keys/macro_dlg.h"

namespace {

namespace fs = std::filesystem;
using namespace nimbrel;

// Answers nothing; key events carry their virtual-key code as the Qt key.
class QuietPopups final : public KeyPopups {
 public:
  std::optional<CapturedKeys> CaptureKey(QWidget*, std::string_view, bool) override { return std::nullopt; }
  std::optional<long> AskNumber(QWidget*, std::string_view, long) override { return std::nullopt; }
  std::optional<MoveValue> AskMoveValue(QWidget*, bool, MoveValue) override { return std::nullopt; }
  std::optional<std::pair<int, int>> AskStep(QWidget*) override { return std::nullopt; }
  std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFolder(QWidget*, std::string_view) override { return std::nullopt; }
  std::optional<std::uint32_t> PickMacro(QWidget*) override { return std::nullopt; }
  std::optional<FireChoice> EditFireKey(QWidget*, const KeyInfo&) override { return std::nullopt; }
  std::optional<GunResult> EditGunPreset(QWidget*, const KeyInfo&, int) override { return std::nullopt; }
  // Only the low byte of the Qt key is kept; the 'A' to 'Z' keys BM_RecordKeyEvent sends pass
  // through unchanged.
  std::uint8_t VirtualKeyOf(const QKeyEvent& e) const override { return static_cast<std::uint8_t>(e.key() & 0xFF); }
};

// 2000 macros of 20 events in 50 groups of 40, and the services an editor
// needs, with the bundled skin when the source tree is at hand.
class World {
 public:
  World() {
    // The process id keeps concurrent runs out of each other's folders.
    root_ = fs::temp_directory_path() / ("nimbrel-keys-bench-" + std::to_string(::getpid()));
    settings_.nMacroDir = 1;
    library_.macro_dir = root_ / "Mac";
    std::uint32_t id = 1;
    for (int g = 0; g < 50; ++g) {
      const fs::path folder = library_.macro_dir / ("group_" + std::to_string(g));
      fs::create_directories(folder);
      // Ids run on across groups, so group g holds ids 40g+1 to 40g+40 and the last is 2000.
      for (int i = 0; i < 40; ++i, ++id) {
        StMacro m = ZeroMacro();
        m.magic = kMacroMagic;
        m.MacroID = id;
        m.repeat_count = 1;
        const std::string name = "macro_" + std::to_string(id);
        m.SetName(name);
        for (int e = 0; e < 20; ++e) {
          m.events[e].code = static_cast<std::uint8_t>(0x41 + e);
          // States alternate 0 and 1 over the 20 events, each with a delay of 30.
          m.events[e].state = static_cast<std::uint16_t>(e % 2);
          m.events[e].delay = 30;
        }
        // Each macro goes both into the in-memory library and, encoded, into a .mcf file in its
        // group's folder.
        library_.macros.AddMacro(m);
        const MacroFileBytes bytes = EncodeMacro(m);
        std::ofstream(folder / (name + ".mcf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
    }
    const char* src = std::getenv("NIMBREL_SOURCE_DIR");
    // Without the variable the path is relative to the working directory.
    const fs::path data = src ? fs::path(src) / "data" : fs::path("data");
    services_.skin.skin_dir = data / "skins";
    services_.skin.default_dir = data / "skins";
    services_.skin.settings = &settings_;
    services_.gVar = &settings_;
    services_.desc = &desc_;
    services_.texts = &texts_;
    services_.macros = &library_;
  }
  ~World() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ec);
  }
  UiServices& services() { return services_; }
  GlobalSettings& settings() { return settings_; }
  DeviceDescriptions& desc() { return desc_; }
  QuietPopups& popups() { return popups_; }

 private:
  fs::path root_;
  GlobalSettings settings_;
  DeviceDescriptions desc_;
  TextTable texts_;
  MacroLibrary library_;
  UiServices services_;
  QuietPopups popups_;
};

World& TheWorld() {
  // Built on first use and shared by all benchmarks, so settings one benchmark changes, such as
  // the event limit or menu flags, stay for the ones after it.
  static World world;
  return world;
}

void BM_MacroEditorOpen2000(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    CMacroDlg dlg(w.services(), w.popups(), nullptr, nullptr);
    dlg.Tree()->Expand(dlg.Tree()->Children(kTreeTop).front(), CTreeCtrlEx::ExpandOp::kExpand);
    // Grabbing the widget forces a full paint, so the timing covers painting and not only building
    // the tree.
    const QImage painted = dlg.grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
    // 2050 is the 2000 macros plus the 50 group nodes.
    if (dlg.Tree()->Count() != 2050) state.SkipWithError("the tree does not hold every macro and group");
  }
}
BENCHMARK(BM_MacroEditorOpen2000)->Unit(benchmark::kMillisecond);

void BM_FunctionMenuOpen(benchmark::State& state) {
  World& w = TheWorld();
  w.desc().Ms.ShowMv = 1;
  w.desc().Ms.bSnipMenu = true;
  w.desc().Ms.SnipMenu = {0, 1, 2, 3};
  QWidget owner;
  FunctionMenuInput in;
  in.gVar = &w.settings();
  in.desc = &w.desc();
  in.texts = [](std::string_view id) { return std::string(id); };
  in.mouse_connected = true;
  in.slot = 3;
  for (auto _ : state) {
    const auto items = BuildFunctionMenu(in);
    MenuParams params;
    params.owner = &owner;
    params.width = kFunctionMenuWidth;
    params.item_height = kFunctionMenuItemHeight;
    params.anchor = FunctionMenuAnchor(QRect(100, 100, 180, 30), TopLevelItems(items), 1080);
    params.images = MenuImagePaths(w.services().skin.skin_dir);
    CSkinMenu* menu = CreateMenuEx(params, items);
    if (menu) benchmark::DoNotOptimize(menu->grab().toImage().constBits());
    DestroyMenuEx();
    // No event loop runs here, so deferred deletions are flushed each iteration instead of piling
    // up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(BM_FunctionMenuOpen)->Unit(benchmark::kMillisecond);

// One key event through the editor while recording; 170 per recording.
void BM_RecordKeyEvent(benchmark::State& state) {
  World& w = TheWorld();
  // The limit equals the restart count below, so one recording is filled to exactly its maximum.
  w.settings().limits.nMacroMaxEvents = 170;
  CMacroDlg dlg(w.services(), w.popups(), nullptr, nullptr);
  // Recording goes into the macro with id 1, the first one made in World.
  dlg.SelectNode(dlg.Tree()->FindItemByValue(1));
  int n = 0;
  dlg.ToggleRecording();
  for (auto _ : state) {
    // Every 170 events the recording is stopped and restarted outside the timed part, so no timed
    // event hits the limit.
    if (n == 170) {
      state.PauseTiming();
      dlg.ToggleRecording();
      dlg.ToggleRecording();
      n = 0;
      state.ResumeTiming();
    }
    // Events pair up as press then release of one letter: n 0 and 1 are 'A', n 2 and 3 are 'B',
    // wrapping after 'Z'.
    const int vk = 'A' + (n / 2) % 26;
    QKeyEvent e(n % 2 == 0 ? QEvent::KeyPress : QEvent::KeyRelease, vk, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &e);
    ++n;
  }
  dlg.ToggleRecording();
  if (dlg.Lines().empty()) state.SkipWithError("nothing was recorded");
}
BENCHMARK(BM_RecordKeyEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // This must be set before QApplication is built so the benchmarks need no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
