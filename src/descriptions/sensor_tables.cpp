/*
 * Builds the built-in DPI table of 17 chips and answers lookups in it. BuildSensorDpiTable fills
 * each entry through Fill from single values and stepped ranges, numbering the hw and lk codes by
 * position. Lookups go through FindSensorDpiEntry, which matches the chip number, so entry order
 * does not matter; DpiToHwCode and DpiAt return 0 when nothing matches. GetSenosr maps a reported
 * index to a chip number, and DefaultDpiLevels gives six- to eight-level starting lists, some
 * chips sharing one.
 */
#include "descriptions/sensor_tables.h"

#include <initializer_list>
#include <string>

#include "base/log.h"

namespace nimbrel {
namespace {

// A piece of a DPI list: either one value (step 0) or first..last in steps.
struct Run {
  // first and last are both included.
  int first;
  int last;
  // 0 marks a single value.
  int step;
};
constexpr Run V(int value) { return {value, value, 0}; }
constexpr Run R(int first, int last, int step) { return {first, last, step}; }

void Fill(SensorDpiEntry& e, int sensor, std::initializer_list<Run> runs) {
  // Resetting clears the count and codes left by an earlier build.
  e = SensorDpiEntry{};
  e.nSensor = sensor;
  for (const Run& run : runs) {
    // Step 0 advances by 1 only to satisfy the loop and stops after one value; filling stops at
    // kMaxSensorDpi. Example: R(500, 1750, 250) adds 500, 750, 1000, 1250, 1500, 1750.
    for (int v = run.first; v <= run.last && e.nCount < kMaxSensorDpi; v += (run.step ? run.step : 1)) {
      e.dpi[static_cast<std::size_t>(e.nCount++)] = v;
      if (run.step == 0) break;
    }
  }
  // Two chips number their codes from 0, every other one from 1.
  const int base = (sensor == 0x3606 || sensor == 0x3335) ? 0 : 1;
  // hw and lk equal the position plus base: for 0x3050 the value 500 gets code 1, for 0x3606 the
  // value 400 gets code 0.
  for (int i = 0; i < e.nCount; ++i) {
    e.hw[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + base);
    e.lk[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + base);
  }
}

constexpr std::int32_t kLevels3050[] = {750, 1000, 1500, 2000, 2500, 3000};
constexpr std::int32_t kLevels5050[] = {750, 1000, 1500, 2000, 2500, 2750};
constexpr std::int32_t kLevels9800[] = {1000, 1500, 2000, 3000, 5000, 8200};
constexpr std::int32_t kLevels3212[] = {750, 1000, 1600, 2400, 3200, 7200};
constexpr std::int32_t kLevels3320[] = {750, 1000, 1500, 2000, 2500, 3500};
constexpr std::int32_t kLevels3330[] = {1000, 1500, 2000, 4000, 6000, 7200};
constexpr std::int32_t kLevels3360[] = {1000, 1600, 2000, 4000, 6000, 8000};
constexpr std::int32_t kLevels3610[] = {1000, 1600, 2000, 2400, 3000, 4000};
constexpr std::int32_t kLevels3325[] = {1000, 1500, 2000, 3000, 4000, 5000, 6000, 8000};
constexpr std::int32_t kLevels3606[] = {800, 1200, 2500, 3000, 4200, 5000, 6000};

}  // namespace

void BuildSensorDpiTable(SensorDpiTable& table) {
  auto& t = table.entries;
  // The largest list, 0x3389, holds 160 + 10 = 170 values, within kMaxSensorDpi.
  Fill(t[0], 0x3050, {R(500, 1750, 250), V(2000), V(2500), V(3000), V(3500), V(4000)});
  Fill(t[1], 0x5050, {V(500), V(750), V(1000), V(1250), V(1375), V(1500), V(1750), V(2000), V(2500), V(2750)});
  Fill(t[2], 0x9800, {R(500, 4000, 250), V(4500), V(5000), V(6000), V(7000), V(8200), V(16400)});
  Fill(t[3], 0x3310, {R(50, 5000, 50)});
  Fill(t[4], 0x3212, {V(500), V(750), V(1000), V(1200), V(1600), V(2000), V(2400), V(3000), V(3200), V(3500),
                      V(4000), V(4500), V(5000), V(5500), V(6000), V(7200)});
  Fill(t[5], 0x3320, {R(500, 3500, 250), V(4000), V(4500), V(5000), V(6000), V(7000)});
  Fill(t[6], 0x3325, {R(200, 5000, 100), R(5500, 10000, 500)});
  Fill(t[7], 0x3330, {R(500, 3500, 250), V(4000), V(4500), V(5000), V(6000), V(7200), V(14400)});
  Fill(t[8], 0x3360, {V(500), V(800), V(1000), V(1200), V(1600), V(2000), V(2500), V(2800), V(3000), V(3200),
                      V(3500), V(4000), V(4500), V(5000), V(6000), V(7000), V(8000), V(9000), V(10000),
                      V(12000), V(24000)});
  Fill(t[9], 0x3610, {V(400), V(800), V(1000), V(1200), V(1600), V(2000), V(2400), V(2800), V(3000), V(3200),
                      V(4000), V(4800), V(5600), V(6400)});
  Fill(t[10], 0x7350, {V(600), V(800), V(1000), V(1200), V(1600), V(2000), V(2400), V(3200)});
  Fill(t[11], 0x3327, {R(200, 6200, 100), V(6500), V(7000), V(7500), V(8000), V(8500), V(9000), V(10000),
                       V(10500), V(11000), V(11500), V(12000), V(12400)});
  Fill(t[12], 0x3606, {V(400), V(800), V(1200), V(1700), V(2100), V(2500), V(3000), V(3400), V(4200), V(5000),
                       V(6000), V(6800)});
  Fill(t[13], 0x3389, {R(100, 16000, 100), R(17000, 26000, 1000)});
  Fill(t[14], 0x6400, {R(200, 6200, 50), R(6500, 12000, 500), V(12400)});
  Fill(t[15], 0x3104, {R(250, 4000, 250), R(4500, 8000, 500)});
  Fill(t[16], 0x3335, {R(100, 16000, 100)});

  // The table is complete before this check, so the log level only decides whether the lists are
  // printed.
  if (LogLevel() == 0) return;
  for (const SensorDpiEntry& e : t) {
    std::string line = "    nDpi= ";
    for (int i = 0; i < e.nCount; ++i) {
      line += std::to_string(e.dpi[static_cast<std::size_t>(i)]);
      if (i + 1 < e.nCount) line += ',';
    }
    g_pfnLog("%s", line.c_str());
  }
}

// Indices without a case, such as 10, 13, 18 or anything above 19, give 0, which is still logged.
int GetSenosr(int nValue) {
  int nSensor = 0;
  switch (nValue) {
    case 1: nSensor = 0x5050; break;
    case 2: nSensor = 0x3050; break;
    case 3: nSensor = 0x9800; break;
    case 4: nSensor = 0x3320; break;
    case 5: nSensor = 0x3330; break;
    case 6: nSensor = 0x3360; break;
    case 7: nSensor = 0x3610; break;
    case 8: nSensor = 0x3212; break;
    case 9: nSensor = 0x3310; break;
    case 11: nSensor = 0x3325; break;
    case 12: nSensor = 0x7350; break;
    case 14: nSensor = 0x3327; break;
    case 15: nSensor = 0x3389; break;
    case 16: nSensor = 0x6400; break;
    case 17: nSensor = 0x3335; break;
    case 19: nSensor = 0x3104; break;
    default: break;
  }
  g_pfnLog("GetSenosr: nSensor=0x%x, nValue=%d", nSensor, nValue);
  return nSensor;
}

const SensorDpiEntry* FindSensorDpiEntry(const SensorDpiTable& table, int nSensor) {
  // Returning null for 0 keeps zeroed, unbuilt entries from matching a request for 0.
  if (nSensor == 0) return nullptr;
  for (const SensorDpiEntry& e : table.entries) {
    if (e.nSensor == nSensor) return &e;
  }
  return nullptr;
}

// Reuses the const search; the result points into the table the caller passed as non-const.
SensorDpiEntry* FindSensorDpiEntry(SensorDpiTable& table, int nSensor) {
  return const_cast<SensorDpiEntry*>(FindSensorDpiEntry(static_cast<const SensorDpiTable&>(table), nSensor));
}

// Only an exact match counts. For 0x3606 and 0x3335 the first value's code is also 0, the same as
// the not-found result.
std::uint8_t DpiToHwCode(const SensorDpiTable& table, int nSensor, int dpi) {
  const SensorDpiEntry* e = FindSensorDpiEntry(table, nSensor);
  if (!e) return 0;
  for (int i = 0; i < e->nCount; ++i) {
    if (e->dpi[static_cast<std::size_t>(i)] == dpi) return e->hw[static_cast<std::size_t>(i)];
  }
  return 0;
}

// Out-of-range indices and unknown chips both give 0.
int DpiAt(const SensorDpiTable& table, int nSensor, int i) {
  const SensorDpiEntry* e = FindSensorDpiEntry(table, nSensor);
  if (!e || i < 0 || i >= e->nCount) return 0;
  return e->dpi[static_cast<std::size_t>(i)];
}

// 0x3104 and 0x6400 share the 0x3050 list, and 0x3327, 0x3335 and 0x3389 share the 0x3325 list;
// 0x3310 and 0x7350 get an empty span. The spans point at static arrays, so they stay valid.
std::span<const std::int32_t> DefaultDpiLevels(int nSensor) {
  switch (nSensor) {
    case 0x3050:
    case 0x3104:
    case 0x6400: return kLevels3050;
    case 0x5050: return kLevels5050;
    case 0x9800: return kLevels9800;
    case 0x3212: return kLevels3212;
    case 0x3320: return kLevels3320;
    case 0x3330: return kLevels3330;
    case 0x3360: return kLevels3360;
    case 0x3610: return kLevels3610;
    case 0x3325:
    case 0x3327:
    case 0x3335:
    case 0x3389: return kLevels3325;
    case 0x3606: return kLevels3606;
    default: return {};
  }
}

}  // namespace nimbrel
