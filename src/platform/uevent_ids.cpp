/*
 * Parses USB vendor and product ids out of the text forms the kernel and udev use: HID_ID,
 * PRODUCT, ID_VENDOR_ID with ID_MODEL_ID, and the folder names in a device path. Each parser
 * splits its text with Split into an exact number of fields and checks each field with Hex16
 * against its allowed width. It then pairs vendor and product through Ids, so one bad field voids
 * the result. Path lookups walk the '/'-separated components with ForEachFolder and test each with
 * HidFolderIds or IsUsbInterfaceName. No state is kept between calls.
 */
#include "platform/uevent_ids.h"

#include <charconv>
#include <cstdint>

namespace nimbrel {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole field is hexadecimal, 1..max_digits digits, its value fits 16 bits.
std::optional<std::uint16_t> Hex16(std::string_view field, std::size_t max_digits) {
  if (field.empty() || field.size() > max_digits) return std::nullopt;
  // Every character must be a hex digit, so text such as "0x50" or "+50" is refused instead of
  // partly read.
  for (char c : field) {
    if (!IsHex(c)) return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
  // Eight digits are allowed for HID_ID, so a value can exceed 16 bits, e.g. "00010000" gives
  // 0x10000, which is refused here.
  if (ec != std::errc() || end != field.data() + field.size() || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// Splits "a<sep>b<sep>c" into exactly `count` fields.
template <std::size_t N>
bool Split(std::string_view text, char sep, std::string_view (&out)[N]) {
  // For N = 3 and "0003:0000258A:00000050", fields 0 and 1 are cut at each ':' and the last field
  // must hold no further separator. "a:b" (too few) and "a:b:c:d" (too many) both fail. Empty
  // fields pass here; the callers' width checks refuse them.
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t at = text.find(sep);
    if (i + 1 == N) {
      if (at != std::string_view::npos) return false;
      out[i] = text;
    } else {
      if (at == std::string_view::npos) return false;
      out[i] = text.substr(0, at);
      text.remove_prefix(at + 1);
    }
  }
  return true;
}

// Both must be present: one failing field voids the pair.
std::optional<UsbId> Ids(std::optional<std::uint16_t> vid, std::optional<std::uint16_t> pid) {
  if (!vid || !pid) return std::nullopt;
  return UsbId{*vid, *pid};
}

// "bbbb:VVVV:PPPP.nnnn", the name the HID core gives a device's folder.
std::optional<UsbId> HidFolderIds(std::string_view name) {
  // Cut at the first '.', and the rest must be hex digits only, e.g. "0001". "hidraw0" has no dot,
  // and "1-1.4:1.0" is refused because the text after its first dot holds ':'.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view instance = name.substr(dot + 1);
  if (instance.empty()) return std::nullopt;
  for (char c : instance) {
    if (!IsHex(c)) return std::nullopt;
  }
  std::string_view f[3];
  // Exactly four digits per field, unlike HID_ID's eight; the bus is checked but not returned.
  // "0003:258A:0050.0001" gives vendor 0x258a and product 0x50.
  if (!Split(name.substr(0, dot), ':', f) || f[0].size() != 4 || f[1].size() != 4 || f[2].size() != 4 ||
      !Hex16(f[0], 4))
    return std::nullopt;
  return Ids(Hex16(f[1], 4), Hex16(f[2], 4));
}

// "<bus>-<port>[.<port>...]:<configuration>.<interface>"
bool IsUsbInterfaceName(std::string_view name) {
  // For "1-1.4:1.0" the dash is at 1 and the colon at 5. The bus "1" is digits, the ports "1.4"
  // are digits and dots, and "1.0" splits into configuration 1 and interface 0. colon < dash + 2
  // refuses an empty port part ("1-:1.0") and a colon before the dash.
  const std::size_t dash = name.find('-');
  const std::size_t colon = name.find(':');
  if (dash == 0 || dash == std::string_view::npos || colon == std::string_view::npos || colon < dash + 2) {
    return false;
  }
  for (char c : name.substr(0, dash)) {
    if (!IsDigit(c)) return false;
  }
  for (char c : name.substr(dash + 1, colon - dash - 1)) {
    if (!IsDigit(c) && c != '.') return false;
  }
  std::string_view f[2];
  if (!Split(name.substr(colon + 1), '.', f) || f[0].empty() || f[1].empty()) return false;
  for (std::string_view part : f) {
    for (char c : part) {
      if (!IsDigit(c)) return false;
    }
  }
  return true;
}

template <typename Fn>
void ForEachFolder(std::string_view path, Fn fn) {
  // Empty components from leading, trailing or doubled slashes are skipped, so "/devices//x/"
  // visits only "devices" and "x".
  while (!path.empty()) {
    const std::size_t at = path.find('/');
    const std::string_view part = path.substr(0, at);
    if (!part.empty()) fn(part);
    if (at == std::string_view::npos) break;
    path.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<UsbId> ParseHidId(std::string_view text) {
  std::string_view f[3];
  // The bus is limited to four digits, vendor and product to eight each, and Hex16 caps their
  // values at 0xFFFF.
  if (!Split(text, ':', f) || !Hex16(f[0], 4)) return std::nullopt;
  return Ids(Hex16(f[1], 8), Hex16(f[2], 8));
}

std::optional<UsbId> ParseUsbProduct(std::string_view text) {
  std::string_view f[3];
  // The third field is the device release; it must be valid hex but is dropped. Leading zeros may
  // be missing, so "258a/50/100" gives 0x258a and 0x50.
  if (!Split(text, '/', f) || !Hex16(f[2], 4)) return std::nullopt;
  return Ids(Hex16(f[0], 4), Hex16(f[1], 4));
}

std::optional<UsbId> ParseUsbIdPair(std::string_view vendor, std::string_view model) {
  // Exactly four digits each, so "50" is refused here although ParseUsbProduct accepts it.
  if (vendor.size() != 4 || model.size() != 4) return std::nullopt;
  return Ids(Hex16(vendor, 4), Hex16(model, 4));
}

std::optional<UsbId> HidIdsFromDevpath(std::string_view devpath) {
  std::optional<UsbId> found;
  // Each matching folder overwrites found, so the deepest HID folder in the path wins.
  ForEachFolder(devpath, [&](std::string_view part) {
    if (auto ids = HidFolderIds(part)) found = ids;
  });
  return found;
}

bool DevpathUnderUsbInterface(std::string_view devpath) {
  bool found = false;
  // Once true, found stays true; the remaining components are still visited.
  ForEachFolder(devpath, [&](std::string_view part) { found = found || IsUsbInterfaceName(part); });
  return found;
}

}  // namespace nimbrel
