// nimbrelctl udev-rule: the bundled rule file is its output on the bundled
// data, and a data folder with other ids gets a rule for those ids.
#include <gtest/gtest.h>

#include "cli/cli_test_util.h"
#include "platform/udev_rule.h"

namespace nimbrel::cli {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  const auto bytes = ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
  return std::string(bytes.begin(), bytes.end());
}

TEST(UdevRuleCommand, TheBundledRuleIsItsOutput) {
  const BundledCtl ctl;
  const auto r = ctl({"udev-rule"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, ReadText(test::SourceDir() / "data" / "70-nimbrel.rules"));
  EXPECT_EQ(r.err, "");
}

TEST(UdevRuleCommand, AnotherDataFolderGetsARuleForItsIds) {
  // The bundled data with the mouse on 1a2c:00e1 and without keyboard and pad.
  test::TempDir data;
  std::string cfg = ReadText(test::SourceDir() / "data" / "cfg.ini");
  auto set = [&cfg](const std::string& section, const std::string& key, const std::string& value) {
    const auto at = cfg.find("[" + section + "]");
    ASSERT_NE(at, std::string::npos);
    const auto line = cfg.find("\n" + key + "=", at);
    ASSERT_NE(line, std::string::npos) << key;
    const auto end = cfg.find('\n', line + 1);
    cfg.replace(line + 1, end - line - 1, key + "=" + value);
  };
  set("MS", "VID", "6700");  // 0x1A2C
  set("MS", "PID", "225");   // 0x00E1
  set("OPT", "KbFw", "0");
  set("OPT", "PadFw", "0");
  data.Write("cfg.ini", cfg);
  test::TempDir home;
  const auto r = RunCtl(home.path(), {"--data-dir", data.path().string(), "udev-rule"});
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::vector<RuleId> expected = {
      {0x1A2C, 0x00E1}, {0x1A2C, 0x1007}, {0x1A2C, 0x0028}, {0x258A, 0x0016}, {0x258A, 0x002A}};
  EXPECT_EQ(ParseUdevRuleIds(r.out), expected) << r.out;

  const auto json = RunCtl(home.path(), {"--data-dir", data.path().string(), "--json", "udev-rule"});
  EXPECT_TRUE(Has(json.out, "\"vid\": \"1a2c\"")) << json.out;
  EXPECT_TRUE(Has(json.out, "\"pid\": \"00e1\""));
}

TEST(UdevRuleCommand, ArgumentsAreAUsageError) { EXPECT_EQ(BundledCtl{}({"udev-rule", "extra"}).rc, 2); }

}  // namespace
}  // namespace nimbrel::cli
