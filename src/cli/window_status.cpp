/*
 * Converts a window's status to and from a flat list of alternating key and value strings, and
 * prints its devices as text or JSON. WindowStatusFields writes the fixed keys first and then one
 * "device" pair per device, whose value packs name, usb id and a 1/0 connected flag with single
 * spaces. ParseWindowStatus reads that layout back in any key order and demands a positive pid.
 */
#include "cli/window_status.h"

#include <ostream>
#include <sstream>

#include "cli/json_writer.h"

namespace nimbrel::cli {

std::vector<std::string> WindowStatusFields(const WindowStatus& s) {
  std::vector<std::string> f = {"pid",        std::to_string(s.pid), "shown",    s.shown ? "1" : "0",
                                "simulate",   s.simulate ? "1" : "0", "reapply", s.reapply ? "1" : "0",
                                "product-dir", s.product_dir,         "data-dir", s.data_dir,
                                "profile",    s.profile,              "profile-id", s.profile_id};
  for (const WindowDevice& d : s.devices) {
    f.push_back("device");
    // The parser splits this value on whitespace, so the three parts must hold no spaces.
    f.push_back(d.name + " " + d.usb + " " + (d.connected ? "1" : "0"));
  }
  return f;
}

std::optional<WindowStatus> ParseWindowStatus(const std::vector<std::string>& fields) {
  // An odd count cannot be paired, so the whole reply is refused.
  if (fields.size() % 2 != 0) return std::nullopt;
  WindowStatus s;
  bool has_pid = false;
  for (std::size_t i = 0; i < fields.size(); i += 2) {
    const std::string& key = fields[i];
    const std::string& value = fields[i + 1];
    if (key == "pid") {
      // strtol gives 0 for text that is no number, and that, like a negative value, counts as no
      // pid; "12ab" reads as 12.
      s.pid = std::strtol(value.c_str(), nullptr, 10);
      has_pid = s.pid > 0;
    } else if (key == "shown") {
      // Any value but exactly "1" reads as false.
      s.shown = value == "1";
    } else if (key == "simulate") {
      s.simulate = value == "1";
    } else if (key == "reapply") {
      s.reapply = value == "1";
    } else if (key == "product-dir") {
      s.product_dir = value;
    } else if (key == "data-dir") {
      s.data_dir = value;
    } else if (key == "profile") {
      s.profile = value;
    } else if (key == "profile-id") {
      s.profile_id = value;
    } else if (key == "device") {
      std::istringstream in(value);
      WindowDevice d;
      std::string connected;
      // Fewer than three words fail the whole parse; words past the third are ignored.
      if (!(in >> d.name >> d.usb >> connected)) return std::nullopt;
      d.connected = connected == "1";
      s.devices.push_back(std::move(d));
    }
    // Keys of a later window are passed over.
  }
  if (!has_pid) return std::nullopt;
  return s;
}

void WriteWindowDevices(std::ostream& out, const std::vector<WindowDevice>& devices) {
  if (devices.empty()) out << "  no device is configured\n";
  for (const WindowDevice& d : devices)
    out << "  " << d.name << " " << d.usb << ": " << (d.connected ? "connected" : "not connected") << "\n";
}

void WriteWindowDevicesJson(JsonWriter& w, const std::vector<WindowDevice>& devices) {
  w.BeginArray();
  for (const WindowDevice& d : devices)
    w.BeginObject().Field("device", d.name).Field("usb", d.usb).Field("connected", d.connected).EndObject();
  w.EndArray();
}

}  // namespace nimbrel::cli
