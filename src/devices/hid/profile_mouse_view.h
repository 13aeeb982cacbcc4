// The device-event handlers' view of a profile record's mouse section.
#pragma once
#include "devices/hid/device_events.h"
#include "model/profile_mouse.h"

namespace nimbrel {

class ProfileMouseView final : public MouseProfileView {
 public:
  explicit ProfileMouseView(MouseSection& ms) : ms_(ms) {}
  int ModeIndex() const override { return ms_.nCurMode; }
  void SetModeIndex(int m) override { ms_.nCurMode = m; }
  bool LevelInUse(int m, int level) const override { return Level(m, level).bDisable == 0; }
  int LevelX(int m, int level) const override { return Level(m, level).nDpiX; }
  int LevelY(int m, int level) const override { return Level(m, level).nDpiY; }
  int ReportRate(int m) const override { return ms_.mode.at(m).nReportRate; }
  void SetReportRate(int m, int code) override { ms_.mode.at(m).nReportRate = code; }
  // The key-switch keys choose the key set of mode index 1.
  int KeyTable() const override { return ms_.mode.at(1).nKeyMode; }
  void SetKeyTable(int table) override { ms_.mode.at(1).nKeyMode = table; }

 private:
  const MouseDpiLevel& Level(int m, int level) const { return ms_.mode.at(m).dpi.at(level); }
  MouseSection& ms_;
};

}  // namespace nimbrel
