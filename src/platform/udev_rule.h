// The udev rule that lets the user at the seat open the hidraw nodes of the
// configured devices (their settings travel in feature reports, which need
// read and write access), made from the ids a product data folder names,
// and read back from an installed rule file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/hid/device_usb_ids.h"

namespace nimbrel {

// The rule file's name; udev reads rule files in name order, and the
// uaccess tag must be set before 73-seat-late.rules turns it into an ACL.
inline constexpr const char* kUdevRuleFileName = "70-nimbrel.rules";

// The whole rule file: one line per id, grouped by role.
std::string MakeUdevRule(const std::vector<DeviceUsbId>& ids);

struct RuleId {
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
  friend bool operator==(const RuleId&, const RuleId&) = default;
};

// The vendor and product ids of every line of a rule file that matches
// both (ATTRS{idVendor}=="xxxx" and ATTRS{idProduct}=="yyyy"); comment
// lines and lines without both are skipped.
std::vector<RuleId> ParseUdevRuleIds(std::string_view text);

// The folders udev reads rules from, the local administrator's first.
std::vector<std::filesystem::path> UdevRuleFolders();

// The first installed copy of our rule file in those folders, or nothing.
std::optional<std::filesystem::path> FindInstalledUdevRule(const std::vector<std::filesystem::path>& folders);

}  // namespace nimbrel
