// The product-data checker behind `nimbrelctl check`: loads a data folder as
// the program does and lists what would show as a broken window, a missing
// text or a refused device, each finding under the file it concerns.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::cli {

struct CheckFinding {
  std::string file;  // relative to the data folder ("cfg.ini", "skins/main_nr.png")
  std::string kind;  // "message", "missing skin file", "unknown key", ...
  std::string text;
};

struct CheckReport {
  std::filesystem::path data_dir;
  std::filesystem::path rule;  // the udev rule compared with; empty when none was found
  std::vector<CheckFinding> findings;
};

struct CheckOptions {
  // The udev rule to compare the device ids with; none: the installed one.
  std::optional<std::filesystem::path> rule;
  // Where installed rules are looked for, in udev's order of precedence.
  std::vector<std::filesystem::path> rule_folders;
};

// Never throws and never writes into the data folder or the user's folders.
CheckReport CheckProductData(const std::filesystem::path& data_dir, const CheckOptions& options);

}  // namespace nimbrel::cli
