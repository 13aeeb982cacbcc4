// Loading and saving the profile store (12 full profiles, 675072 bytes):
// each must stay within 5 ms. Saving includes the flush to disk and the
// rename over the old store, so its time on a disk is mostly the disk's
// flush latency; the same save in a memory file system (/dev/shm, where
// present) shows the program's own part.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "model/profile_store.h"
#include "model/time_id.h"
#include "support/test_pacer.h"

namespace {

using namespace nimbrel;
namespace fs = std::filesystem;

struct BenchStore {
  fs::path dir;
  GlobalSettings gVar;
  TestPacer pacer;
  LocalClock clock;
  TimeIdMaker ids{pacer, clock};
  std::unique_ptr<CProList> store;

  explicit BenchStore(const fs::path& parent) {
    dir = parent / ("nimbrel-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    store = std::make_unique<CProList>(gVar, ProfileFolders{dir, dir}, ids);
    for (int i = 0; i < kMaxProfiles; ++i) {
      auto pro = std::make_unique<ProfileRecord>();
      store->NewProfile(*pro, "Profile " + std::to_string(i + 1));
      // Every section carries data, as a used profile does.
      pro->Mouse().mode[1].nReportRate = 0x1000;
      pro->Keyboard().groupColour[3][40] = 0x0080FF;
      pro->Pad().nPadLedEffect() = 3;
      store->AddProfileCopy(*pro);
    }
    store->SelectProfile(store->GetFirstProfile()->id);
    store->SaveProStore();
  }
  ~BenchStore() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Argument 0: the temporary folder (a disk); 1: /dev/shm.
fs::path Parent(const benchmark::State& state) {
  return state.range(0) == 1 ? fs::path("/dev/shm") : fs::temp_directory_path();
}

void BM_LoadProStore(benchmark::State& state) {
  BenchStore b(Parent(state));
  for (auto _ : state) {
    const int n = b.store->LoadProStore();
    if (n != kMaxProfiles) state.SkipWithError("store not read");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LoadProStore)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SaveProStore(benchmark::State& state) {
  BenchStore b(Parent(state));
  for (auto _ : state) {
    if (b.store->SaveProStore() != 1) state.SkipWithError("store not written");
  }
}
BENCHMARK(BM_SaveProStore)->Arg(0)->Unit(benchmark::kMillisecond);
const bool kMemoryRuns = [] {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) {
    BENCHMARK(BM_LoadProStore)->Arg(1)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_SaveProStore)->Arg(1)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
