/*
 * Checks the per-sensor DPI lists that BuildSensorDpiTable fills: each entry's count, its first
 * and last values and strictly rising order, known gaps and values at given indexes, the first and
 * last codes, and the lookups between DPI, code and index, which give 0 or nullptr for anything
 * unknown or out of range. It also checks that GetSenosr maps reported indexes to sensor ids and
 * logs each call, which sensors have DefaultDpiLevels, and that the build writes one DPI line per
 * entry to the log.
 */
#include "descriptions/sensor_tables.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

class SensorTables : public ::testing::Test {
 protected:
  // Each TEST_F gets its own table, built fresh in the fixture's constructor.
  SensorTables() { BuildSensorDpiTable(table); }
  SensorDpiTable table;
};

TEST_F(SensorTables, EveryChipHasItsListWithTheRightEnds) {
  struct Case {
    int sensor, count, first, last;
  };
  const Case cases[] = {
      {0x3050, 11, 500, 4000},  {0x5050, 10, 500, 2750},   {0x9800, 21, 500, 16400}, {0x3310, 100, 50, 5000},
      {0x3212, 16, 500, 7200},  {0x3320, 18, 500, 7000},   {0x3325, 59, 200, 10000}, {0x3330, 19, 500, 14400},
      {0x3360, 21, 500, 24000}, {0x3610, 14, 400, 6400},   {0x7350, 8, 600, 3200},   {0x3327, 73, 200, 12400},
      {0x3606, 12, 400, 6800},  {0x3389, 170, 100, 26000}, {0x6400, 134, 200, 12400}, {0x3104, 24, 250, 8000},
      {0x3335, 160, 100, 16000},
  };
  // The case list must cover every entry, so adding a sensor to the table without a case here
  // fails.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kSensorTableEntries));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensor);
    const SensorDpiEntry* e = FindSensorDpiEntry(table, c.sensor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nCount, c.count);
    EXPECT_EQ(e->dpi[0], c.first);
    EXPECT_EQ(e->dpi[c.count - 1], c.last);
    // A strictly rising list also rules out duplicate values.
    for (int i = 1; i < e->nCount; ++i) EXPECT_LT(e->dpi[i - 1], e->dpi[i]);
  }
}

TEST_F(SensorTables, ListsWithGapsAndRuns) {
  const SensorDpiEntry* e3327 = FindSensorDpiEntry(table, 0x3327);
  const auto v = e3327->Values();
  // 0x3327's list skips 9500 but holds 9000 exactly once.
  EXPECT_EQ(std::count(v.begin(), v.end(), 9500), 0);
  EXPECT_EQ(std::count(v.begin(), v.end(), 9000), 1);
  // Indexes are zero-based: with 500 at index 0, 1750 at index 5 and 2000 at index 6 fit steps of
  // 250 over that stretch.
  EXPECT_EQ(DpiAt(table, 0x3050, 5), 1750);
  EXPECT_EQ(DpiAt(table, 0x3050, 6), 2000);
  EXPECT_EQ(DpiAt(table, 0x3389, 160), 17000);
  // 6200 then 6500 is a step of 300, where the list changes its spacing.
  EXPECT_EQ(DpiAt(table, 0x6400, 120), 6200);
  EXPECT_EQ(DpiAt(table, 0x6400, 121), 6500);
}

TEST_F(SensorTables, CodesCountFromOneExceptTwoChipsFromZero) {
  for (const SensorDpiEntry& e : table.entries) {
    const int base = (e.nSensor == 0x3606 || e.nSensor == 0x3335) ? 0 : 1;
    SCOPED_TRACE(e.nSensor);
    EXPECT_EQ(e.hw[0], base);
    EXPECT_EQ(e.lk[0], base);
    // The last code is count − 1 + base, e.g. 21 for 0x3360's 21 values starting at 1.
    EXPECT_EQ(e.hw[e.nCount - 1], static_cast<std::uint8_t>(e.nCount - 1 + base));
  }
}

TEST_F(SensorTables, HwCodeAndValueLookups) {
  // The codes follow the base: 500 is 0x3360's first value and gives 1, and 24000 is its last and
  // gives 21.
  EXPECT_EQ(DpiToHwCode(table, 0x3360, 500), 1);
  EXPECT_EQ(DpiToHwCode(table, 0x3360, 24000), 21);
  EXPECT_EQ(DpiToHwCode(table, 0x3606, 400), 0);
  // 0 also stands for no match, the same number 0x3606's first value gets.
  EXPECT_EQ(DpiToHwCode(table, 0x3360, 501), 0);  // not a value of the chip
  EXPECT_EQ(DpiToHwCode(table, 0x1234, 500), 0);  // no such chip
  EXPECT_EQ(DpiAt(table, 0x3360, 0), 500);
  EXPECT_EQ(DpiAt(table, 0x3360, 20), 24000);
  // 21 is one past 0x3360's last index; INT_MIN checks that the most negative index also gives 0.
  EXPECT_EQ(DpiAt(table, 0x3360, 21), 0);
  EXPECT_EQ(DpiAt(table, 0x3360, -1), 0);
  EXPECT_EQ(DpiAt(table, 0x3360, -2147483647 - 1), 0);
  EXPECT_EQ(DpiAt(table, 0, 0), 0);
  EXPECT_EQ(FindSensorDpiEntry(table, 0), nullptr);
}

TEST(GetSenosr, MapsReportedIndexesAndLogs) {
  const std::pair<int, int> cases[] = {
      {1, 0x5050},  {2, 0x3050},  {3, 0x9800},  {4, 0x3320},  {5, 0x3330},  {6, 0x3360},  {7, 0x3610},
      {8, 0x3212},  {9, 0x3310},  {11, 0x3325}, {12, 0x7350}, {14, 0x3327}, {15, 0x3389}, {16, 0x6400},
      {17, 0x3335}, {19, 0x3104}, {0, 0},       {10, 0},      {13, 0},      {18, 0},      {20, 0},
      {63, 0},      {-1, 0},
  };
  // Indexes 0, 10, 13 and 18, anything past 19 and negative ones all give 0.
  for (const auto& [index, id] : cases) EXPECT_EQ(GetSenosr(index), id) << index;
  test::LogCapture log;
  GetSenosr(6);
  EXPECT_TRUE(log.Contains("GetSenosr: nSensor=0x3360, nValue=6"));
}

TEST(DefaultDpiLevels, ChipsWithAndWithoutDefaults) {
  EXPECT_EQ(DefaultDpiLevels(0x3360).size(), 6u);
  EXPECT_EQ(DefaultDpiLevels(0x3606).size(), 7u);
  EXPECT_EQ(DefaultDpiLevels(0x3389).size(), 8u);
  EXPECT_EQ(DefaultDpiLevels(0x6400)[0], 750);
  EXPECT_TRUE(DefaultDpiLevels(0x3310).empty());
  EXPECT_TRUE(DefaultDpiLevels(0x7350).empty());
}

TEST(BuildSensorDpiTable, WritesEachListWhenTheLogIsOn) {
  test::TempDir dir;
  test::LogCapture log;
  // Logging is turned on before the build and off after it, so only the build's lines are checked.
  InitLog(1, dir.path());
  SensorDpiTable table;
  BuildSensorDpiTable(table);
  InitLog(0, dir.path());
  // The eight values from 600 to 3200 are 0x7350's list, written with a four-space indent.
  EXPECT_TRUE(log.Contains("    nDpi= 600,800,1000,1200,1600,2000,2400,3200"));
  int lines = 0;
  for (const auto& l : log.lines()) lines += l.rfind("    nDpi= ", 0) == 0;
  // Exactly one "nDpi=" line per table entry.
  EXPECT_EQ(lines, kSensorTableEntries);
}

}  // namespace
}  // namespace nimbrel
