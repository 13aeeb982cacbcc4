// The bundled udev rule must open every device that the bundled cfg.ini
// names, or those users would see "refused".
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "platform/ini_file.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using Ids = std::pair<int, int>;

std::set<Ids> RuleIds(const std::filesystem::path& path) {
  std::ifstream in(path);
  const std::regex line_form(
      R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess")re");
  std::set<Ids> ids;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, line_form)) ids.insert({std::stoi(m[1], nullptr, 16), std::stoi(m[2], nullptr, 16)});
  }
  return ids;
}

TEST(UdevRule, CoversEveryConfiguredDevice) {
  const auto data = test::SourceDir() / "data";
  const std::set<Ids> rule = RuleIds(data / "70-nimbrel.rules");
  const IniFile cfg = IniFile::Load(data / "cfg.ini");

  // Searched whatever the description says: the mouse's fallback product
  // ids and the combo's switch keyboard.
  std::set<Ids> wanted = {{0x258A, 0x1007}, {0x258A, 0x0028}, {0x258A, 0x0016}, {0x258A, 0x002A}};
  const int mouse_vid = cfg.GetInt("MS", "VID", 0x258A);
  wanted.insert({mouse_vid, 0x1007});
  wanted.insert({mouse_vid, 0x0028});
  for (const char* section : {"MS", "KB", "PAD"}) {
    if (!cfg.HasSection(section)) continue;
    const int vid = cfg.GetInt(section, "VID", std::string_view(section) == "MS" ? 0x258A : 0);
    const int pid = cfg.GetInt(section, "PID", 0);
    if (vid != 0 && pid != 0) wanted.insert({vid, pid});
  }
  for (const auto& [vid, pid] : wanted) {
    char line[96];
    std::snprintf(line, sizeof line, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"", vid,
                  pid);
    EXPECT_TRUE(rule.count({vid, pid})) << "data/70-nimbrel.rules lacks: " << line;
  }
}

}  // namespace
}  // namespace nimbrel
