// Shared pieces of the device-event tests: a profile of three mouse modes, a
// window that records what the handlers change, and a profile record with
// the notification its mouse sends when the third mode is chosen.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/recording_events.h"
#include "devices/hid/device_events.h"
#include "devices/hid/drv_vesk.h"
#include "model/profile_record.h"

namespace nimbrel::test {

struct FakeMode {
  std::array<bool, 10> in_use{true, true, true, true, true, true, false, false, false, false};
  std::array<int, 10> x{400, 800, 1600, 3200, 6400, 12000, 0, 0};
  std::array<int, 10> y{401, 801, 1601, 3201, 6401, 12001, 0, 0};
  int rate = 0x1000;
};

class FakeMouseProfile final : public MouseProfileView {
 public:
  std::array<FakeMode, 3> modes{};
  int mode_index = 0;
  int key_table = 0;
  int ModeIndex() const override { return mode_index; }
  void SetModeIndex(int m) override { mode_index = m; }
  bool LevelInUse(int m, int level) const override { return modes.at(m).in_use.at(level); }
  int LevelX(int m, int level) const override { return modes.at(m).x.at(level); }
  int LevelY(int m, int level) const override { return modes.at(m).y.at(level); }
  int ReportRate(int m) const override { return modes.at(m).rate; }
  void SetReportRate(int m, int code) override { modes.at(m).rate = code; }
  int KeyTable() const override { return key_table; }
  void SetKeyTable(int table) override { key_table = table; }
};

class RecordingView final : public DeviceEventView {
 public:
  bool pages = true;
  std::vector<NotificationTexts> shown;
  std::vector<int> dpi_levels, mode_changes, rates, key_tables;
  std::vector<std::string> plugs;
  int exits = 0, hides = 0, syncs = 0;
  bool HasNotificationWindow() const override { return pages; }
  void ShowNotification(const NotificationTexts& t) override { shown.push_back(t); }
  bool HasDpiPage() const override { return pages; }
  void ShowDpiLevel(int level) override { dpi_levels.push_back(level); }
  void ModeChanged(int m) override { mode_changes.push_back(m); }
  bool HasRatePage() const override { return pages; }
  void ShowRate(int code) override { rates.push_back(code); }
  void PlugEvent(std::string_view device, bool arrived) override {
    plugs.push_back(std::string(arrived ? "in " : "out ") + std::string(device));
  }
  void SyncMode() override { ++syncs; }
  void ShowKeyTable(int table) override { key_tables.push_back(table); }
  void ExitProgram() override { ++exits; }
  void HideMainWindow() override { ++hides; }
};

// Six levels per mode, X 1000 x (i + 1) and Y one more; level 1 of the
// third mode is off.
inline std::unique_ptr<ProfileRecord> BehaviorRecord() {
  auto record = std::make_unique<ProfileRecord>();
  MouseSection& ms = record->Mouse();
  for (int m = 0; m < 3; ++m) {
    for (int i = 0; i < 6; ++i) {
      ms.mode[m].dpi[i].nDpiX = 1000 * (i + 1);
      ms.mode[m].dpi[i].nDpiY = 1000 * (i + 1) + 1;
    }
    for (int i = 6; i < kProfileDpiLevels; ++i) ms.mode[m].dpi[i].bDisable = 1;
  }
  ms.mode[2].dpi[0].bDisable = 1;
  return record;
}

inline BehaviorConfig BehaviorRecordConfig() {
  BehaviorConfig config;
  config.sensor = 0x3389;
  config.MarkUsbRate = 1;
  config.nDM = 10;
  return config;
}

// The mouse switched to mode 3, its second level in use, report-rate code 4.
inline constexpr std::array<std::uint8_t, kNotifyReportBytes> kMode3Level2Rate4{7, 3, 2, 0x55, 0, 4, 0, 0};

// What that report does to BehaviorRecord() and the window: the third
// level (the first is off), the mode and the rate in the mouse section.
inline void ExpectMode3Level2Rate4(const std::optional<NotificationTexts>& texts, const MouseSection& ms,
                                   const MouseDeviceState& state, const RecordingView& view) {
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->dpi, "DPI-3");
  EXPECT_EQ(texts->value, "X 3000");
  EXPECT_EQ(texts->y, "Y 3001");
  EXPECT_EQ(static_cast<int>(ms.nCurMode), 2);
  EXPECT_EQ(static_cast<int>(ms.mode[2].nReportRate), 0x1000);
  EXPECT_EQ(state.g_nCurDpiLevel[2], 2);
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].dpi, "DPI-3");
  EXPECT_EQ(view.shown[0].value, "X 3000");
  EXPECT_EQ(view.mode_changes, std::vector<int>{2});
  EXPECT_EQ(view.dpi_levels, std::vector<int>{2});
  EXPECT_EQ(view.rates, std::vector<int>{0x1000});
}

}  // namespace nimbrel::test
