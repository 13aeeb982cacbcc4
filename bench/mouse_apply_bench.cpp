// A full mouse apply (a reset that writes all three modes: 15 macros, 5
// bullets, gun colours in every mode) against the virtual mouse with the
// real pacer. Nearly all of an apply is the waits its sequence prescribes;
// the work between them must stay small: elapsed time at most 1.02 times
// the sum of the waits. The ratio is printed after each run and kept as the
// counter "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "base/pacer.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/mouse_sensor_access.h"
#include "devices/models/dev_vesk.h"
#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_mouse.h"
#include "devices/virtual/virtual_mouse_description.h"
#include "model/macro_list.h"
#include "model/macro_lookup.h"
#include "model/macro_record.h"

namespace {

using namespace nimbrel;

constexpr double kTargetRatio = 1.02;

// Forwards every wait to the real pacer, adds up what was asked for and
// what the waits really took, so that a run can tell late wake-ups from
// work done between the waits.
class SummingPacer final : public Pacer {
 public:
  void Wait(int milliseconds) override {
    const auto start = std::chrono::steady_clock::now();
    real_.Wait(milliseconds);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::lock_guard lock(mutex_);
    if (milliseconds > 0) total_ms_ += milliseconds;
    waited_ms_ += took;
    ++count_;
  }
  struct Totals {
    std::int64_t prescribed_ms = 0;  // what the sequence asked for
    double waited_ms = 0;            // what the waits took
    int count = 0;
  };
  Totals Take() {
    std::lock_guard lock(mutex_);
    const Totals t{total_ms_, waited_ms_, count_};
    total_ms_ = 0;
    waited_ms_ = 0;
    count_ = 0;
    return t;
  }

 private:
  RealPacer real_;
  std::mutex mutex_;
  std::int64_t total_ms_ = 0;
  double waited_ms_ = 0;
  int count_ = 0;
};

// Prompts nobody answers: an apply that needs one is a broken benchmark.
class NoPrompts final : public UserPrompts {
 public:
  void MessageBox(std::string_view title, std::string_view text) override {
    std::fprintf(stderr, "unexpected message: %.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
  }
  void ShowMessage(std::string_view text) override { MessageBox("", text); }
  bool AskYesNo(std::string_view) override { return false; }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<std::filesystem::path> ChooseFile(const FileChoice&) override { return std::nullopt; }
};

StMacro Record(std::uint32_t id, int events, bool bullet) {
  StMacro m = ZeroMacro();
  m.magic = kMacroMagic;
  m.MacroID = id;
  m.repeat_count = 1;
  m.SetName("bench_" + std::to_string(id));
  for (int e = 0; e < events; ++e) {
    MacroEvent& ev = m.events[e];
    if (bullet) {
      ev.code = macro_code::kBulletStep;
      ev.state = static_cast<std::uint16_t>(((e % 3) << 8) | (e % 2));  // y, x steps
      ev.delay = 12;
    } else {
      ev.code = static_cast<std::uint8_t>('A' + e % 26);
      ev.state = static_cast<std::uint16_t>(e % 2 == 0 ? 1 : 0);  // press, release
      ev.delay = 25;
    }
  }
  return m;
}

// A 0x3360 mouse with three modes on the virtual bus, its driver and the
// model, and a profile that uses every buffer kind in every mode.
struct ApplyRig {
  GlobalSettings gVar;
  DeviceDescriptions desc;
  NoPrompts prompts;
  SummingPacer pacer;
  VirtualHidAccess access;
  std::shared_ptr<VirtualMouse> mouse = VirtualMouse::Create();
  MouseDeviceState state;
  MacroList macros{MacroKind::kMacro};
  MacroList bullets{MacroKind::kBullet};
  MacroListLookup lookup{macros, bullets};
  std::unique_ptr<DescriptionSensorAccess> sensors;
  std::unique_ptr<CDevVesk> model;
  std::unique_ptr<ProfileRecord> pro = std::make_unique<ProfileRecord>();

  ApplyRig() {
    gVar.nMsFw = 1;
    DescribeVirtualMouse(desc, prompts);
    access.Add(mouse);
    sensors = std::make_unique<DescriptionSensorAccess>(desc, prompts);
    MouseDrvConfig config;
    config.usb = {mouse->vendor_id(), mouse->product_id()};
    auto drv = std::make_unique<CDrvVesk>(access, pacer, prompts, config, *sensors, state);
    drv->FindDev();
    KeyContext keys;
    keys.settings = &gVar;
    keys.macros = &lookup;
    model = std::make_unique<CDevVesk>(ModelServices{gVar, desc, prompts, keys, &state}, std::move(drv));
    model->ResetProfile(*pro);
    pro->magic = kProfileMagic;
    pro->id = 0x1234;

    // 15 macros of 20..160 events on modes 0 and 1, 5 bullets of 60..140
    // events on mode 2, and the gun colour key in every mode.
    for (int i = 0; i < 15; ++i) macros.AddMacro(Record(0x100 + i, 20 + 10 * i, false));
    for (int i = 0; i < 5; ++i) bullets.AddBullet(Record(0x200 + i, 60 + 20 * i, true));
    for (int i = 0; i < 15; ++i) Assign(i < 8 ? 0 : 1, i < 8 ? i + 2 : i - 6, kKindMacro, 0x100 + i);
    for (int i = 0; i < 5; ++i) Assign(2, i + 2, kKindBullet, 0x200 + i);
    for (int m = 0; m < 3; ++m) {
      KeyInfo& gun = pro->Mouse().mode[m].keys[0][15];
      gun = KeyInfo{};
      gun.FunID = MakeFunID(kKindSpecial, 175);
      gun.Param = 0x00336699u;
      gun.nMatrixInx = 16;
    }
    model->SetApplyLists(&macros, &bullets);
    pacer.Take();
  }

  void Assign(int mode, int key, std::uint32_t kind, std::uint32_t id) {
    KeyInfo& ki = pro->Mouse().mode[mode].keys[0][key];
    ki = KeyInfo{};
    ki.FunID = MakeFunID(kind, 0);
    ki.MacroID = id;
    ki.nMatrixInx = key + 1;
  }
};

void BM_FullMouseApply(benchmark::State& state) {
  ApplyRig rig;
  double elapsed_ms = 0;
  double prescribed_ms = 0;
  for (auto _ : state) {
    rig.model->m_bReset = 1;
    const auto start = std::chrono::steady_clock::now();
    const int result = rig.model->Apply(*rig.pro, nullptr, kFullApplyMouse);
    const auto end = std::chrono::steady_clock::now();
    if (result != 1) {
      state.SkipWithError("the apply failed");
      break;
    }
    const double run_ms = std::chrono::duration<double, std::milli>(end - start).count();
    const SummingPacer::Totals t = rig.pacer.Take();
    const double waits_ms = static_cast<double>(t.prescribed_ms);
    elapsed_ms += run_ms;
    prescribed_ms += waits_ms;
    state.SetIterationTime(run_ms / 1000.0);
    std::printf(
        "full mouse apply: %.2f ms elapsed, %.0f ms of prescribed waits in %d waits, ratio %.4f (target <= %.2f); "
        "late wake-ups %.2f ms, work %.2f ms\n",
        run_ms, waits_ms, t.count, run_ms / waits_ms, kTargetRatio, t.waited_ms - waits_ms, run_ms - t.waited_ms);
  }
  const VirtualMouseState s = rig.mouse->State();
  // Every run writes 20 buffers and the gun colours of each mode.
  if (s.macros.size() != 20u || s.gun_data_writes != 3 * static_cast<int>(state.iterations())) {
    state.SkipWithError("the mouse did not get every buffer");
  }
  if (prescribed_ms > 0) {
    state.counters["ratio"] = elapsed_ms / prescribed_ms;
    state.counters["waits_ms"] = prescribed_ms / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_FullMouseApply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
