// Shared pieces of the device-event tests: a profile of three mouse modes, a
// window that records what the handlers change.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "devices/hid/device_events.h"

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

}  // namespace nimbrel::test
