// The bundled udev rule must open every device that the bundled cfg.ini
// names, or those users would see "refused".
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/ini_file.h"
#include "platform/udev_rule.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using Ids = std::pair<int, int>;

// Collects the vendor and product ids of the rule lines that match the exact form the bundled rule
// uses; regex_match must cover the whole line, so commented, indented or reordered lines are not
// counted, and a file that cannot be opened gives an empty set, which fails every expectation
// below.
std::set<Ids> RuleIds(const std::filesystem::path& path) {
  std::ifstream in(path);
  const std::regex line_form(
      R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess")re");
  std::set<Ids> ids;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // Both ids are read back from four lower-case hex digits.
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
  // The mouse's fallback product ids are wanted under the configured mouse vendor as well as under
  // 0x258A, which is also the default when cfg.ini gives none.
  const int mouse_vid = cfg.GetInt("MS", "VID", 0x258A);
  wanted.insert({mouse_vid, 0x1007});
  wanted.insert({mouse_vid, 0x0028});
  for (const char* section : {"MS", "KB", "PAD"}) {
    if (!cfg.HasSection(section)) continue;
    // Only MS has a default vendor; a KB or PAD section needs both a non-zero VID and PID to add a
    // wanted pair.
    const int vid = cfg.GetInt(section, "VID", std::string_view(section) == "MS" ? 0x258A : 0);
    const int pid = cfg.GetInt(section, "PID", 0);
    if (vid != 0 && pid != 0) wanted.insert({vid, pid});
  }
  for (const auto& [vid, pid] : wanted) {
    char line[96];
    // Prints the missing line in the rule's own form, lower-case hex, so a failure shows the line
    // to add.
    std::snprintf(line, sizeof line, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", TAG+=\"uaccess\"", vid,
                  pid);
    EXPECT_TRUE(rule.count({vid, pid})) << "data/70-nimbrel.rules lacks: " << line;
  }
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

// Unlike RuleIds, ParseUdevRuleIds takes the indented line with the product first, upper-case hex
// and MODE in place of the tag. It skips the commented line, lines without both ids, a non-hex
// digit, a five-digit id and an unclosed quote, and returns ids in file order.
TEST(UdevRuleText, ParsesTheIdsOfRuleLinesOnly) {
  const std::string text =
      "# ATTRS{idVendor}==\"1111\", ATTRS{idProduct}==\"2222\", TAG+=\"uaccess\"\n"
      "ACTION==\"remove\", GOTO=\"nimbrel_end\"\n"
      "ATTRS{idVendor}==\"258a\", ATTRS{idProduct}==\"1007\", TAG+=\"uaccess\"\n"
      "  ATTRS{idProduct}==\"00AB\", ATTRS{idVendor}==\"04D9\", MODE=\"0660\"\n"
      "ATTRS{idVendor}==\"258a\", TAG+=\"uaccess\"\n"
      "ATTRS{idVendor}==\"25z8\", ATTRS{idProduct}==\"1007\"\n"
      "ATTRS{idVendor}==\"258a\", ATTRS{idProduct}==\"12345\"\n"
      "ATTRS{idVendor}==\"258a\", ATTRS{idProduct}==\"0050";
  const std::vector<RuleId> expected = {{0x258A, 0x1007}, {0x04D9, 0x00AB}};
  EXPECT_EQ(ParseUdevRuleIds(text), expected);
}

TEST(UdevRuleText, AMadeRuleReadsBackAsItsIds) {
  const std::vector<DeviceUsbId> ids = {
      {0x1234, 0xABCD, "mouse", true}, {0x1234, 0x1007, "mouse", false}, {0x0001, 0x0002, "pad", true}};
  // The bool and the name do not filter: all three ids, the false one included, read back in input
  // order.
  const std::string rule = MakeUdevRule(ids);
  const std::vector<RuleId> expected = {{0x1234, 0xABCD}, {0x1234, 0x1007}, {0x0001, 0x0002}};
  EXPECT_EQ(ParseUdevRuleIds(rule), expected);
  // udev takes no comment behind a rule: every line is a comment, a rule or
  // empty, and hidraw nodes alone are matched.
  EXPECT_NE(rule.find("SUBSYSTEM!=\"hidraw\", GOTO=\"nimbrel_end\"\n"), std::string::npos);
  std::istringstream lines(rule);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    EXPECT_EQ(line.find('#'), std::string::npos) << line;
  }
}

// The folder list is searched in order and the first folder holding the file wins; no match gives
// nullopt.
TEST(UdevRuleText, TheInstalledRuleIsFoundInTheFirstFolderThatHasIt) {
  test::TempDir root;
  root.Write("usr/lib/udev/rules.d/70-nimbrel.rules", "x");
  const std::vector<std::filesystem::path> folders = {root / "etc/udev/rules.d", root / "usr/lib/udev/rules.d"};
  EXPECT_EQ(FindInstalledUdevRule(folders), root / "usr/lib/udev/rules.d/70-nimbrel.rules");
  root.Write("etc/udev/rules.d/70-nimbrel.rules", "y");
  EXPECT_EQ(FindInstalledUdevRule(folders), root / "etc/udev/rules.d/70-nimbrel.rules");
  EXPECT_EQ(FindInstalledUdevRule({root / "none"}), std::nullopt);
}

}  // namespace
}  // namespace nimbrel
