/*
 * Hot-plug handling runs in one pass per event: MatchDevice classifies the device name once, an
 * arrival hands that class to a per-family routine that retries discovery with waits from the
 * shared Pacer, and a removal releases the handles of the matched family. Every outcome the window
 * should see is passed through DeviceEventView. After a removal, handles still held by the mouse,
 * keyboard or pad drivers decide whether the exit-or-hide settings are applied.
 */
#include "devices/hid/device_change.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/log.h"
#include "base/pacer.h"
#include "devices/hid/device_events.h"

namespace nimbrel {
namespace {

// Compares with tolower on unsigned char values, because tolower is undefined for negative char
// values. An empty part returns false, because std::search would otherwise match it at the start
// of any text.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.empty()) return false;
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it != text.end();
}

bool HeldHandle(CHidDrv* drv) { return drv && drv->GetHandle() != 0; }

}  // namespace

std::string DeviceMatchText(std::uint16_t vid, std::uint16_t pid) {
  char text[32];
  // %04x pads with zeros in lower case: vid 0x1A2B and pid 0x28 give "USB#VID_1a2b&PID_0028", 21
  // characters, so 32 bytes always suffice.
  std::snprintf(text, sizeof text, "USB#VID_%04x&PID_%04x", vid, pid);
  return text;
}

PlugMatch MatchDevice(std::string_view name, const DeviceChangeConfig& c) {
  const std::uint16_t pid = c.mouse.pid;
  // The configured PID is tried only when it is set and is not one of the two fixed ids, which the
  // next two lines test anyway. Mouse matches are tried before keyboard and pad, so the mouse wins
  // when a name carries several ids.
  if (pid != 0 && pid != kMousePidAlt1 && pid != kMousePidAlt2 &&
      ContainsNoCase(name, DeviceMatchText(c.mouse.vid, pid)))
    return PlugMatch::kMouse;
  if (ContainsNoCase(name, DeviceMatchText(c.mouse.vid, kMousePidAlt1))) return PlugMatch::kMouse;
  if (ContainsNoCase(name, DeviceMatchText(c.mouse.vid, kMousePidAlt2))) return PlugMatch::kMouse;
  // An unconfigured keyboard or pad (PID 0) has nothing to match.
  if (c.keyboard.pid != 0 && ContainsNoCase(name, DeviceMatchText(c.keyboard.vid, c.keyboard.pid)))
    return PlugMatch::kKeyboard;
  if (c.pad.pid != 0 && ContainsNoCase(name, DeviceMatchText(c.pad.vid, c.pad.pid))) return PlugMatch::kPad;
  return PlugMatch::kNone;
}

namespace {

void MouseArrived(const DeviceChangeConfig& c, const PlugDrivers& d, Pacer& pacer, DeviceEventView& view) {
  g_pfnLog("Device MS IN, nOldSensor=0x%x", d.current_sensor ? d.current_sensor() : 0);
  bool found = false;
  // Up to three attempts, each preceded by a one-second wait. A missing driver uses up an attempt
  // without searching.
  for (int attempt = 0; attempt < 3 && !found; ++attempt) {
    pacer.Wait(1000);
    if (!d.mouse) continue;
    const Discovery rc = d.mouse->FindDev();
    // A refusal ends the arrival at once: no more tries, and the view's status is left untouched.
    if (rc == Discovery::kRefused) return;
    found = rc == Discovery::kFound;
  }
  if (!found) return;
  // A profile that records no sensor (0) is refitted like one made for
  // another sensor.
  bool has_profile = false;
  int recorded = 0;
  if (d.recorded_sensor) {
    if (const std::optional<int> r = d.recorded_sensor()) {
      has_profile = true;
      recorded = *r;
    }
  }
  const int detected = d.detected_sensor ? d.detected_sensor() : 0;
  // The sensor change is reported before SyncMode and DeviceStatus, so the layout is rebuilt for
  // the detected sensor before the mode is synced.
  if (c.auto_switch && has_profile && detected != 0 && recorded != detected) {
    g_pfnLog("Init UI Layout for 0x%x, Ms.ProVesk.nSensor=0x%x", detected, recorded);
    view.SensorChanged(detected);
  }
  view.SyncMode();
  view.DeviceStatus(true);
}

void KeyboardArrived(const DeviceChangeConfig& c, const PlugDrivers& d, Pacer& pacer) {
  g_pfnLog("Device KB IN");
  for (int attempt = 0; attempt < 3; ++attempt) {
    pacer.Wait(1000);
    // The short-circuit means the monitor is opened only after the switch keyboard is found. The
    // routine ends here only when KbFw is 0. Otherwise the same attempt goes on to search for the
    // regular keyboard.
    if (d.switch_keyboard && d.switch_keyboard->FindDev() == Discovery::kFound && d.open_kb_monitor &&
        d.open_kb_monitor() && c.KbFw == 0)
      return;
    if (d.keyboard && d.keyboard->FindDev() == Discovery::kFound) return;
  }
}

void PadArrived(const PlugDrivers& d, Pacer& pacer) {
  g_pfnLog("Device PAD IN");
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The pad waits only 100 ms per try. Its result is not passed to the view.
    pacer.Wait(100);
    if (d.pad && d.pad->FindDev() == Discovery::kFound) return;
  }
}

}  // namespace

void OnDeviceChange(bool arrival, std::string_view name, const DeviceChangeConfig& c, const PlugDrivers& d,
                    Pacer& pacer, DeviceEventView& view) {
  const PlugMatch match = MatchDevice(name, c);
  if (arrival) {
    g_pfnLog("arrive device:  %.*s", static_cast<int>(name.size()), name.data());
    if (match != PlugMatch::kNone) view.PlugEvent(name, true);
    switch (match) {
      case PlugMatch::kMouse: MouseArrived(c, d, pacer, view); break;
      case PlugMatch::kKeyboard: KeyboardArrived(c, d, pacer); break;
      case PlugMatch::kPad: PadArrived(d, pacer); break;
      case PlugMatch::kNone: break;
    }
    // An arrival returns here, so only removals reach the exit-or-hide check.
    return;
  }
  if (match != PlugMatch::kNone) view.PlugEvent(name, false);
  switch (match) {
    case PlugMatch::kMouse:
      g_pfnLog("Device MS OUT");
      if (d.mouse) d.mouse->ClearHandle();
      view.DeviceStatus(false);
      break;
    case PlugMatch::kKeyboard:
      g_pfnLog("Device KB OUT");
      if (d.keyboard) d.keyboard->ClearHandle();
      // A keyboard removal releases both keyboard drivers, the regular one and the switch one.
      if (d.switch_keyboard) d.switch_keyboard->ClearHandle();
      break;
    case PlugMatch::kPad:
      g_pfnLog("Device PAD OUT");
      if (d.pad) d.pad->ClearHandle();
      break;
    case PlugMatch::kNone: break;
  }
  // Only the mouse, keyboard and pad handles count; the switch keyboard's does not. This check
  // also runs when the removed device matched nothing. ExitOnPlugOut takes precedence, and a
  // TrayIcon other than 1 leaves the window as it is.
  if (HeldHandle(d.mouse) || HeldHandle(d.keyboard) || HeldHandle(d.pad)) return;
  if (c.ExitOnPlugOut != 0) {
    view.ExitProgram();
  } else if (c.TrayIcon == 1) {
    view.HideMainWindow();
  }
}

}  // namespace nimbrel
