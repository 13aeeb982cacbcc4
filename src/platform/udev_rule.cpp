/*
 * Writes and reads the udev rule file that gives the user at the seat access to the hidraw nodes
 * of configured USB devices. MakeUdevRule turns a list of DeviceUsbId into rule text. That text is
 * a fixed preamble that jumps to the end for remove events and non-hidraw subsystems, then one
 * uaccess line per id under role headings. ParseUdevRuleIds reads the vendor and product pairs
 * back out of such a text, accepting only the exact ATTRS{...}=="hex" form the writer emits.
 * UdevRuleFolders and FindInstalledUdevRule find an installed copy by its fixed file name.
 */
#include "platform/udev_rule.h"

#include <cstdio>
#include <system_error>

namespace nimbrel {
namespace {

// Always four lowercase digits with leading zeros, e.g. 0x258A gives "258a" and 0x50 gives "0050";
// a uint16_t has at most four hex digits, so the buffer never truncates.
std::string Hex4(std::uint16_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", v);
  return text;
}

// The value of KEY=="value" in a line, or nothing.
std::optional<std::string_view> MatchValue(std::string_view line, std::string_view key) {
  // Only the first occurrence of key is tried; if it is not followed by ==" the line yields
  // nothing, even when a later occurrence would match.
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + key.size());
  // A line that ends right after the key compares a shorter view here and fails; substr does not
  // throw because at + key.size() is within the line.
  if (rest.substr(0, 3) != "==\"") return std::nullopt;
  rest.remove_prefix(3);
  // An unclosed quote yields nothing; "" yields an empty view, which ParseHex4 then refuses.
  const std::size_t end = rest.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  return rest.substr(0, end);
}

std::optional<std::uint16_t> ParseHex4(std::string_view text) {
  // One to four digits in either case, so the value always fits 16 bits: "0050" gives 0x50 and
  // "258A" gives 0x258a; signs, blanks or a 0x prefix are refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

// A heading is written only when role or configured differs from the previous id, so ids must
// arrive grouped for one heading per group; a role that comes back later gets its heading again.
std::string MakeUdevRule(const std::vector<DeviceUsbId>& ids) {
  std::string out =
      "# Nimbrel: lets the user logged in at the seat open the hidraw nodes of the\n"
      "# devices that Nimbrel configures. Their settings travel in HID feature\n"
      "# reports, which need read and write access to the node.\n"
      "# Made by `nimbrelctl udev-rule` from the vendor and product ids that the\n"
      "# product data names, plus the ids that are searched whatever it says.\n"
      "# After installing: udevadm control --reload, then\n"
      "# udevadm trigger --subsystem-match=hidraw (or plug the device in again).\n"
      "\n"
      "ACTION==\"remove\", GOTO=\"nimbrel_end\"\n"
      "SUBSYSTEM!=\"hidraw\", GOTO=\"nimbrel_end\"\n";
  // udev takes no comment after a rule on the same line, so each group
  // of lines gets a heading of its own.
  std::string heading;
  for (const DeviceUsbId& id : ids) {
    const std::string h = "# " + id.role + (id.configured ? "" : ", searched whatever the data says");
    if (h != heading) {
      heading = h;
      out += "\n" + heading + "\n";
    }
    // ATTRS matches on the hidraw node's parent devices, so the vendor and product compared are
    // those of the USB device above it.
    out += "ATTRS{idVendor}==\"" + Hex4(id.vid) + "\", ATTRS{idProduct}==\"" + Hex4(id.pid) + "\", TAG+=\"uaccess\"\n";
  }
  // The label is the target of both GOTOs in the preamble, so it must stay the last line.
  out += "\nLABEL=\"nimbrel_end\"\n";
  return out;
}

// Lines whose first non-blank character is # are skipped, so the headings MakeUdevRule writes
// never count; a trailing '\r' stays in the line but lies after the closing quote. Duplicates are
// kept in file order.
std::vector<RuleId> ParseUdevRuleIds(std::string_view text) {
  std::vector<RuleId> ids;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no further newline, the rest is the last line and the loop ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const auto vid = MatchValue(line, "ATTRS{idVendor}");
    const auto pid = MatchValue(line, "ATTRS{idProduct}");
    if (!vid || !pid) continue;
    const auto v = ParseHex4(*vid);
    const auto p = ParseHex4(*pid);
    // A line with a malformed id, e.g. idVendor=="12345", is dropped without failing the rest of
    // the parse.
    if (v && p) ids.push_back(RuleId{*v, *p});
  }
  return ids;
}

// The order matters: FindInstalledUdevRule returns the first hit, so /etc wins over /run and the
// library folders.
std::vector<std::filesystem::path> UdevRuleFolders() {
  return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
          "/lib/udev/rules.d"};
}

std::optional<std::filesystem::path> FindInstalledUdevRule(const std::vector<std::filesystem::path>& folders) {
  for (const auto& folder : folders) {
    std::error_code ec;
    const auto path = folder / kUdevRuleFileName;
    // The error_code overload keeps a missing or unreadable folder from throwing; any error reads
    // as not found and the search goes on. A directory with the file's name is not taken.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

}  // namespace nimbrel
