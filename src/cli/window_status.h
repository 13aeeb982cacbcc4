// What a running window says about itself (the instance socket's kStatus
// reply: key and value fields), read back and printed by `status` and by
// `devices` beside the window.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/instance_message.h"

namespace nimbrel::cli {

class JsonWriter;

struct WindowDevice {
  std::string name;  // mouse, keyboard, pad, switch-keyboard
  std::string usb;   // vid:pid, lower-case hex
  bool connected = false;
};

struct WindowStatus {
  long pid = 0;
  bool shown = false;
  bool simulate = false;
  bool reapply = false;
  std::string product_dir;
  std::string data_dir;
  std::string profile;     // the current profile's name; empty when none is loaded
  std::string profile_id;  // 0x0A1B2C
  std::vector<WindowDevice> devices;
};

// The reply's fields; the window writes them with WindowStatusFields.
std::vector<std::string> WindowStatusFields(const WindowStatus& status);
// None when the fields are not key/value pairs of a status.
std::optional<WindowStatus> ParseWindowStatus(const std::vector<std::string>& fields);

// "  mouse 258a:1007: connected" per device.
void WriteWindowDevices(std::ostream& out, const std::vector<WindowDevice>& devices);
// [{"device": ..., "usb": ..., "connected": ...}, ...] as the value of the key just written.
void WriteWindowDevicesJson(JsonWriter& w, const std::vector<WindowDevice>& devices);

}  // namespace nimbrel::cli
