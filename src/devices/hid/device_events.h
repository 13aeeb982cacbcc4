// Device events: what the mouse's notification reports, the combo keyboard's
// key-switch keys and hot plug change in the main window. The handlers run on
// the main thread; the worker threads only post events. Everything the
// handlers change outside the core (the on-screen notification, the pages,
// the tray) goes through DeviceEventView, which the GUI fills and the
// command line prints.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/events.h"

namespace nimbrel {

class CHidDrv;
struct MouseDeviceState;

// The mouse's notification report: 07 <mode> <dpi ordinal> <unused> <w2>
// <rate code> <unused> <unused>.
inline constexpr std::uint8_t kNotifyReportId = 7;
inline constexpr int kNotifyReportBytes = 8;
// Bytes 1, 2, 4 and 5 must be present to form the message.
inline constexpr int kNotifyReportMinBytes = 6;

// The event of a notification report: bytes 1, 2, 4 and 5 (byte 3
// skipped); all zero for a report shorter than kNotifyReportMinBytes.
MouseNotification MouseNotificationOf(std::span<const std::uint8_t> report);

// The four lines of the on-screen notification (empty lines are not shown).
struct NotificationTexts {
  std::string dpi;
  std::string value;
  std::string y;
  std::string mode;
};

// The mouse modes of the current profile, as the handlers read and change
// them. Mode index m is 0..2, level index 0-based.
class MouseProfileView {
 public:
  virtual ~MouseProfileView() = default;
  virtual int ModeIndex() const = 0;
  virtual void SetModeIndex(int m) = 0;
  virtual bool LevelInUse(int m, int level) const = 0;
  virtual int LevelX(int m, int level) const = 0;
  virtual int LevelY(int m, int level) const = 0;
  virtual int ReportRate(int m) const = 0;
  virtual void SetReportRate(int m, int code) = 0;
  // Active key table of mode index 1 (the combo's key-switch keys).
  virtual int KeyTable() const { return 0; }
  virtual void SetKeyTable(int) {}
};

// The main-window side of the handlers. Defaults: nothing shown, no pages.
class DeviceEventView {
 public:
  virtual ~DeviceEventView() = default;
  virtual bool HasNotificationWindow() const { return false; }
  virtual void ShowNotification(const NotificationTexts&) {}
  virtual bool HasDpiPage() const { return false; }
  virtual void ShowDpiLevel(int /*level*/) {}
  // The profile's mode index changed without a send: rebuild the mode
  // buttons and the mouse pages.
  virtual void ModeChanged(int /*mode_index*/) {}
  virtual bool HasRatePage() const { return false; }
  virtual void ShowRate(int /*code*/) {}
  // Device-status button: connected (tc_msg14, normal) or not (tc_msg13, checked).
  virtual void DeviceStatus(bool /*connected*/) {}
  // A device arrived or left (the command line prints it).
  virtual void PlugEvent(std::string_view /*device*/, bool /*arrived*/) {}
  virtual void SensorChanged(int /*sensor*/) {}
  virtual void SyncMode() {}
  virtual void ShowKeyTable(int /*table*/) {}
  // The last device is gone: ExitOnPlugOut → exit, TrayIcon 1 → hide.
  virtual void ExitProgram() {}
  virtual void HideMainWindow() {}
};

// What OnDeviceBehavior reads of the mouse description and the sensor.
struct BehaviorConfig {
  int Pop = 1;          // show the on-screen notification
  int PopByte1 = 0;     // 1: a mode line
  int ShowXY = 1;       // separate X / Y lines for the sensors that have them
  int MarkUsbRate = 0;  // follow the report rate the mouse reports
  int nMsFw = 0;        // low byte 16 or more: gun variant
  int sensor = 0;       // current sensor id
  int nDM = 6;          // DPI levels of the sensor configuration
  // Language text by id (tc_ms7, tc_chiji17, tc_chiji19).
  std::function<std::string(std::string_view)> text;
};

// A MouseNotification on the main thread. Any pointer may be null (no profile, no
// description, no mouse). Returns the texts when the notification was
// formed (tests and the command line read them), nothing when the report
// was ignored.
std::optional<NotificationTexts> OnDeviceBehavior(const MouseNotification& w, const BehaviorConfig* config,
                                                  MouseProfileView* profile, CHidDrv* mouse,
                                                  MouseDeviceState* state, DeviceEventView& view);

// A MonitorNotice: logged only.
void OnMonitorNotify(const MonitorNotice& notice);

}  // namespace nimbrel
