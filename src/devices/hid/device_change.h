// Hot plug on the main thread: a device arrived or left. The configured
// devices are recognised by the USB ids in the device's name; an arrival
// rediscovers the device (three tries), a removal releases its handles, and
// when the last configured device is gone the settings decide whether the
// program exits or hides.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devices/hid/hid_drv.h"

namespace nimbrel {

class DeviceEventView;
class Pacer;

enum class PlugMatch { kNone, kMouse, kKeyboard, kPad };

// Mouse product ids that are always the mouse, whatever PID is configured.
inline constexpr std::uint16_t kMousePidAlt1 = 0x1007;
inline constexpr std::uint16_t kMousePidAlt2 = 0x0028;

struct DeviceChangeConfig {
  UsbId mouse;     // PID 0: only the two fixed mouse ids match
  UsbId keyboard;  // PID 0: no keyboard configured
  UsbId pad;       // PID 0: no pad configured
  bool auto_switch = false;  // AutoSw
  int KbFw = 0;
  int ExitOnPlugOut = 0;
  int TrayIcon = 2;
};

// "USB#VID_%04x&PID_%04x" (lower-case hexadecimal).
std::string DeviceMatchText(std::uint16_t vid, std::uint16_t pid);
// M0 (when formed), M1, M2, K, P: the first text the name contains (case
// ignored) decides.
PlugMatch MatchDevice(std::string_view device_name, const DeviceChangeConfig& config);

// The drivers the handler works on; any may be null.
struct PlugDrivers {
  CHidDrv* mouse = nullptr;
  CHidDrv* keyboard = nullptr;
  CHidDrv* switch_keyboard = nullptr;
  CHidDrv* pad = nullptr;
  // The mouse's sensor: recorded in the current profile (nothing without
  // one), current before the plug-in (the description's current sensor) and
  // detected by the last discovery.
  std::function<std::optional<int>()> recorded_sensor;
  std::function<int()> current_sensor;
  std::function<int()> detected_sensor;
  // OpenKbMonitor for the switch keyboard.
  std::function<bool()> open_kb_monitor;
};

// A thread that reports hot plug from outside (the platform's device
// monitor). Its owner stops it before any other worker.
class HotPlugSource {
 public:
  virtual ~HotPlugSource() = default;
  // Wakes and joins the thread; nothing is reported after it returns.
  virtual void Stop() = 0;
};

// WM_DEVICECHANGE: arrival (true) or removal complete (false).
void OnDeviceChange(bool arrival, std::string_view device_name, const DeviceChangeConfig& config,
                    const PlugDrivers& drivers, Pacer& pacer, DeviceEventView& view);

}  // namespace nimbrel
