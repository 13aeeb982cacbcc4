// nimbrelctl devices: finds each configured device as the program does at
// start-up and tells found, not found or refused, with what discovery read
// of the mouse: sensor, mode, and the current DPI and lift-off levels per
// mode. --simulate runs against the virtual devices, otherwise against the
// hidraw nodes; --trace FILE records every transfer and wait.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/command_host.h"
#include "cli/device_backend.h"
#include "cli/json_writer.h"
#include "descriptions/device_descriptions.h"
#include "devices/hid/device_drivers.h"
#include "devices/virtual/virtual_demo_set.h"
#include "platform/app_platform.h"
#include "platform/hidraw_access.h"

namespace nimbrel::cli {

namespace {

// Masking to 16 bits keeps "%04x" at exactly four digits, so 0x1A2B3 prints as "a2b3". The output
// is lower case, unlike describe's Hex.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
  return text;
}

// Holds one line of the devices listing. The mouse-only fields keep their defaults for every other
// device.
struct DeviceReport {
  std::string name;    // mouse, keyboard, pad, switch keyboard
  std::string family;  // Vesk, Tarn, Olm, Pad
  UsbId usb;
  std::string status;  // found, not found, refused
  std::string reason;  // why refused
  // Mouse only.
  int sensor = 0;
  // -1 means discovery read no mode; ModeText shows it as "not read".
  int mode = -1;
  int modes = 0;
  // Filled by AddMouseState with one entry per mode; lod_levels stays empty when the mouse has no
  // lift-off setting.
  std::vector<int> dpi_levels;
  std::vector<int> lod_levels;
};

// Runs discovery with one driver and words the outcome.
template <typename Driver>
DeviceReport Discover(Driver& driver, const char* name, const char* family, UsbId usb, HidAccess& access,
                      CliPrompts& prompts, std::vector<std::uint16_t> other_pids = {}) {
  DeviceReport r;
  r.name = name;
  r.family = family;
  r.usb = usb;
  // The message count is taken before FindDev, so only messages that this discovery adds can
  // become the reason.
  const std::size_t messages_before = prompts.messages().size();
  const Discovery found = driver.FindDev();
  if (found == Discovery::kFound) {
    r.status = "found";
  } else if (found == Discovery::kRefused) {
    r.status = "refused";
    // A driver refusal takes the newest message it produced as its reason, and leaves the reason
    // empty if it produced none.
    if (prompts.messages().size() > messages_before) r.reason = prompts.messages().back().text;
  } else if (access.Refused(MatchTextLower(usb.vid, usb.pid)) ||
             std::any_of(other_pids.begin(), other_pids.end(),
                         [&](std::uint16_t pid) { return access.Refused(MatchTextLower(usb.vid, pid)); })) {
    // When the driver finds nothing, the access layer is asked whether the node for this VID:PID,
    // or for any of other_pids under the same VID, was refused. Such a case is reported as refused
    // with the udev hint, not as not found.
    r.status = "refused";
    r.reason = "access denied: install the udev rule 70-nimbrel.rules and plug the device in again";
  } else {
    r.status = "not found";
    // A plain miss still carries the newest new message, if any, as its reason.
    if (prompts.messages().size() > messages_before) r.reason = prompts.messages().back().text;
  }
  return r;
}

// Called after Discover whatever the status. The mode count is capped at kModeCount, and it is
// kModeCount outright when no sensor section is current.
void AddMouseState(DeviceReport& r, const CDrvVesk& drv, const MouseDeviceState& state, const DeviceDescriptions& d) {
  r.sensor = drv.DetectedSensor();
  r.mode = drv.Mode();
  r.modes = d.pSensorCfg() ? std::min(d.pSensorCfg()->nModeNum, mouse::kModeCount) : mouse::kModeCount;
  for (int m = 0; m < r.modes; ++m) {
    r.dpi_levels.push_back(state.g_nCurDpiLevel[m]);
    // Lift-off levels are collected only when the description's LOD value is nonzero, which keeps
    // lod_levels empty otherwise.
    if (d.Ms.LOD != 0) r.lod_levels.push_back(state.g_nCurLODLevel[m]);
  }
}

std::string ModeText(int mode) {
  // Modes are 1-based. A negative mode (the -1 default) prints "not read", while 0 or anything
  // above kModeCount prints "unknown".
  if (mode >= 1 && mode <= mouse::kModeCount) return std::to_string(mode);
  return mode < 0 ? "not read" : "unknown";
}

std::string Join(const std::vector<int>& values) {
  std::string text;
  // Comma-joins the values and gives an empty string for an empty vector.
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
  return text;
}

void WriteText(std::ostream& out, const std::vector<DeviceReport>& reports) {
  for (const auto& r : reports) {
    out << r.name << " " << Hex4(r.usb.vid) << ":" << Hex4(r.usb.pid) << " (" << r.family << "): " << r.status;
    if (!r.reason.empty()) out << " (" << r.reason << ")";
    out << "\n";
    // Only the mouse gets detail lines, and none when it was not found. A refused mouse still
    // shows sensor and mode if discovery read a sensor.
    if (r.family != "Vesk" || r.status == "not found") continue;
    if (r.sensor != 0) {
      char sensor[16];
      std::snprintf(sensor, sizeof sensor, "0x%04x", r.sensor);
      out << "  sensor " << sensor << ", mode " << ModeText(r.mode) << "\n";
    }
    // The level lines are printed only for a mouse that was found.
    if (r.status != "found") continue;
    out << "  current DPI level per mode (0-based): " << Join(r.dpi_levels) << "\n";
    if (!r.lod_levels.empty()) out << "  current lift-off level per mode (0-based): " << Join(r.lod_levels) << "\n";
  }
}

// attached: HID collections the backend sees (-1 for the virtual set).
void WriteJson(std::ostream& out, const std::vector<DeviceReport>& reports, bool simulated, int attached) {
  JsonWriter w(out);
  w.BeginObject();
  w.Field("backend", simulated ? "virtual" : "hidraw");
  // The collection count is written only for the hidraw backend, since the virtual set passes -1.
  if (!simulated) w.Field("attachedCollections", attached);
  w.Key("devices").BeginArray();
  for (const auto& r : reports) {
    w.BeginObject();
    w.Field("device", r.name).Field("family", r.family).Field("vid", Hex4(r.usb.vid)).Field("pid", Hex4(r.usb.pid));
    w.Field("status", r.status);
    if (!r.reason.empty()) w.Field("reason", r.reason);
    // The same condition as the text form, but the sensor, the mode and both arrays are always
    // written, even when zero, -1 or empty.
    if (r.family == "Vesk" && r.status != "not found") {
      w.Field("sensor", r.sensor);
      w.Field("mode", r.mode);
      w.Key("dpiLevels").BeginArray();
      for (int v : r.dpi_levels) w.Int(v);
      w.EndArray();
      w.Key("lodLevels").BeginArray();
      for (int v : r.lod_levels) w.Int(v);
      w.EndArray();
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

// Exit status: 2 for stray arguments, 1 when the session or backend cannot be opened, 0 otherwise.
int RunDevices(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl devices: unexpected " << inv.args.front() << "\n";
    return 2;
  }
  if (inv.host != nullptr) {
    // Beside the window: the window holds the devices and found them at its
    // start and at each plug event; looking again would make a second writer.
    const auto devices = inv.host->Devices();
    // Only the window's device list is printed here; no session or backend is opened on this path.
    if (inv.options.json) {
      JsonWriter w(*inv.out);
      w.BeginObject().Field("backend", "window").Key("devices");
      WriteWindowDevicesJson(w, devices);
      w.EndObject();
    } else {
      *inv.out << "The window holds the devices:\n";
      WriteWindowDevices(*inv.out, devices);
    }
    return 0;
  }
  CliPrompts prompts(*inv.err);
  const auto session = AppSession::Open(inv, prompts);
  if (!session) return 1;
  CNimbrelApp& app = session->app();
  const GlobalSettings& g = app.gVar();
  DeviceDescriptions& descriptions = app.descriptions();

  // The backend and the pacer, traced when asked.
  const auto backend = OpenDeviceBackend(inv, g, descriptions);
  // A null backend means it could not be opened.
  if (!backend) return 1;
  HidAccess* access = backend->access;
  Pacer* pacer = backend->pacer;

  std::vector<DeviceReport> reports;
  {
    // The drivers live in this block only, so they are destroyed before any output is written; the
    // reports are plain values that outlive them.
    DeviceDrivers drivers = MakeDeviceDrivers(*access, *pacer, prompts, g, descriptions);
    if (drivers.mouse()) {
      const UsbId usb{static_cast<std::uint16_t>(descriptions.Ms.VID), static_cast<std::uint16_t>(descriptions.Ms.PID)};
      // Besides the description's PID, the two listed PIDs under the same VID also count for
      // refusal detection.
      DeviceReport r = Discover(*drivers.mouse(), "mouse", "Vesk", usb, *access, prompts, {0x1007, 0x0028});
      // Reads sensor, mode and levels from the driver and its shared mouse state right after
      // discovery.
      AddMouseState(r, *drivers.mouse(), *drivers.mouse_state, descriptions);
      reports.push_back(std::move(r));
    }
    if (drivers.keyboard()) {
      const UsbId usb{static_cast<std::uint16_t>(descriptions.Kb.VID), static_cast<std::uint16_t>(descriptions.Kb.PID)};
      reports.push_back(Discover(*drivers.keyboard(), "keyboard", "Tarn", usb, *access, prompts));
    }
    // Both switch-keyboard drivers report under the combo identity held in the mouse section.
    const UsbId switch_usb{static_cast<std::uint16_t>(descriptions.Ms.KbVID),
                           static_cast<std::uint16_t>(descriptions.Ms.KbPID)};
    if (drivers.switch_tarn) {
      reports.push_back(Discover(*drivers.switch_tarn, "switch keyboard", "Tarn", switch_usb, *access, prompts));
    }
    if (drivers.switch_olm) {
      reports.push_back(Discover(*drivers.switch_olm, "switch keyboard", "Olm", switch_usb, *access, prompts));
    }
    if (drivers.pad()) {
      const UsbId usb{static_cast<std::uint16_t>(descriptions.Pad.VID),
                      static_cast<std::uint16_t>(descriptions.Pad.PID)};
      reports.push_back(Discover(*drivers.pad(), "pad", "Pad", usb, *access, prompts));
    }
    // The mouse driver is stopped before the drivers leave scope.
    if (drivers.mouse()) drivers.mouse()->Stop();
  }

  std::ostream& out = *inv.out;
  // -1 marks a backend with no hidraw enumeration, the virtual one.
  const int attached = backend->hidraw ? static_cast<int>(backend->hidraw->Collections().size()) : -1;
  if (inv.options.json) {
    WriteJson(out, reports, inv.options.simulate, attached);
  } else {
    // An empty report list means no driver was made because no device is configured.
    if (reports.empty()) out << "No device is configured (MsFw, KbFw and PadFw are 0).\n";
    // Shown only for hidraw with zero collections; the virtual backend's -1 never triggers it.
    if (attached == 0) out << "No HID device is attached (no hidraw node found).\n";
    WriteText(out, reports);
  }
  return 0;
}

}  // namespace

NIMBREL_COMMAND("devices", "devices         find each configured device: found, not found or refused, sensor, mode, levels",
                RunDevices);

}  // namespace nimbrel::cli
