// Start-up and the macro editor scan the whole macro folder: 2000 files in
// groups must take at most 50 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "descriptions/global_settings.h"
#include "model/macro_codec.h"
#include "model/macro_files.h"
#include "model/macro_list.h"
#include "model/simple_macro_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace nimbrel;

// 2000 macros of 20 events: 20 top-level files, the rest in 18 groups of
// 110, every third group with a sub-group.
class MacroFolderFixture {
 public:
  MacroFolderFixture() {
    root_ = fs::temp_directory_path() / ("nimbrel-bench-" + std::to_string(::getpid()));
    fs::create_directories(root_);
    std::uint32_t id = 1;
    // id is captured by reference, so ids run from 1 to 2000 across every call and each file name
    // is unique.
    auto write = [&](const fs::path& folder, int count) {
      fs::create_directories(folder);
      for (int i = 0; i < count; ++i, ++id) {
        StMacro m = ZeroMacro();
        m.magic = kMacroMagic;
        m.MacroID = id;
        m.repeat_count = 1;
        const std::string name = "macro_" + std::to_string(id);
        m.SetName(name);
        for (int e = 0; e < 20; ++e) {
          // Codes 0x41 upward, with the state alternating 0 and 1 from one event to the next.
          m.events[e].code = static_cast<std::uint8_t>(0x41 + e);
          m.events[e].state = static_cast<std::uint16_t>(e % 2);
          m.events[e].delay = 30;
        }
        const MacroFileBytes bytes = EncodeMacro(m);
        std::ofstream(folder / (name + ".mcf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
    };
    // 20 top-level files. Groups 0, 3, 6, 9, 12 and 15 hold 80 + 30 and the other twelve hold 110,
    // which makes 20 + 18 × 110 = 2000.
    write(root_, 20);
    for (int g = 0; g < 18; ++g) {
      const fs::path group = root_ / ("group_" + std::to_string(g));
      if (g % 3 == 0) {
        write(group, 80);
        write(group / "inner", 30);
      } else {
        write(group, 110);
      }
    }
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~MacroFolderFixture() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

void BM_ScanMacroFolder2000InGroups(benchmark::State& state) {
  // Static, so the folder is written once per process, on the first call, and shared by every
  // repetition.
  static MacroFolderFixture fixture;
  GlobalSettings settings;
  settings.nMacroDir = 1;
  // Loaded before the loop, so only the folder walk is timed.
  const MacroScan scan = MacroScan::Load(MacroKind::kMacro, settings, MouseEventMask::kBeforeEditor);
  for (auto _ : state) {
    // A fresh list and tree on each iteration, so the count is not carried over from earlier runs.
    MacroList list;
    SimpleMacroTree tree;
    const int n = ScanMacroFolder(fixture.root(), &tree, kTreeTop, &list, scan);
    // A count other than 2000 marks the whole run as failed rather than recording a wrong timing.
    if (n != 2000) state.SkipWithError("scan did not find 2000 macros");
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_ScanMacroFolder2000InGroups)->Unit(benchmark::kMillisecond);

}  // namespace
