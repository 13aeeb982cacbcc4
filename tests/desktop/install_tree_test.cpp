// The install tree: `cmake --install` into a scratch prefix puts every file
// where the desktop looks for it, the launcher and the software-centre data
// pass their validators, and the installed nimbrelctl finds the installed
// data on its own and prints exactly the installed udev rule.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <vector>

#include "cli/cli.h"
#include "desktop/desktop_test_util.h"
#include "platform/udev_rule.h"
#include "support/test_support.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

// The application id the launcher and metainfo file names are built from.
constexpr const char* kAppId = "org.nimbrel.Nimbrel";

// SetUp installs the build tree into a new TempDir prefix for each test, so no test sees another's
// files; a failed install stops the test before its body runs.
class InstallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const ShellRun run = RunShell("cmake --install " + Quoted(BinaryDir()) + " --prefix " + Quoted(prefix.path()));
    ASSERT_EQ(run.rc, 0) << run.output;
  }
  // For example, "bin/nimbrelctl" becomes <prefix>/bin/nimbrelctl.
  fs::path Path(const std::string& relative) const { return prefix.path() / relative; }

  TempDir prefix;
};

TEST_F(InstallTree, EveryFileIsInItsPlace) {
  const std::string id = kAppId;
  for (const std::string& relative : std::vector<std::string>{
           "bin/nimbrelctl",
           "share/nimbrel/cfg.ini",
           "share/nimbrel/ProCfg.ini",
           "share/nimbrel/text.xml",
           "share/nimbrel/skins/main_nr.png",
           "share/nimbrel/skins_light/main_nr.png",
           "lib/udev/rules.d/70-nimbrel.rules",
           "share/applications/" + id + ".desktop",
           "share/metainfo/" + id + ".metainfo.xml",
           "share/icons/hicolor/scalable/apps/nimbrel.svg",
           "share/man/man1/nimbrel.1",
           "share/man/man1/nimbrelctl.1",
           "share/bash-completion/completions/nimbrelctl",
       }) {
    EXPECT_TRUE(fs::is_regular_file(Path(relative))) << relative;
  }
  // The rule lives with udev, not with the product data.
  EXPECT_FALSE(fs::exists(Path("share/nimbrel/70-nimbrel.rules")));
  // The GUI program is expected only when the build produced it.
  if (fs::exists(BinaryDir() / "bin" / "nimbrel")) {
    EXPECT_TRUE(fs::is_regular_file(Path("bin/nimbrel")));
  }
}

TEST_F(InstallTree, IconsHaveTheSizeTheirFolderNames) {
  // Each NxN folder must hold a PNG of exactly N by N pixels; a file that is not a PNG gives {0,
  // 0} and fails.
  for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string n = std::to_string(size);
    const auto file = Path("share/icons/hicolor/" + n + "x" + n + "/apps/nimbrel.png");
    EXPECT_EQ(PngSize(file), std::make_pair(size, size)) << file;
  }
}

TEST_F(InstallTree, LauncherAndMetainfoPassTheirValidators) {
  if (!HaveProgram("desktop-file-validate") || !HaveProgram("appstreamcli"))
    GTEST_SKIP() << "desktop-file-utils or appstream is not installed (scripts/common.sh lists them)";
  const ShellRun desktop = RunShell("desktop-file-validate " + Quoted(Path(std::string("share/applications/") + kAppId + ".desktop")));
  EXPECT_EQ(desktop.rc, 0) << desktop.output;
  // Any message, even a warning, fails; appstreamcli below is judged by its exit code alone, and
  // --no-net keeps it off the network.
  EXPECT_EQ(desktop.output, "");
  const ShellRun metainfo =
      RunShell("appstreamcli validate --no-net " + Quoted(Path(std::string("share/metainfo/") + kAppId + ".metainfo.xml")));
  EXPECT_EQ(metainfo.rc, 0) << metainfo.output;
}

TEST_F(InstallTree, InstalledCtlFindsItsDataAndPrintsTheInstalledRule) {
  // No --data-dir and no NIMBREL_DATA_DIR: <exe>/../share/nimbrel.
  TempDir home;
  // NIMBREL_DATA_DIR is removed and XDG_DATA_HOME points to an empty folder, so the program can
  // only find its data next to the executable.
  const ShellRun run = RunShell("env -u NIMBREL_DATA_DIR XDG_DATA_HOME=" + Quoted(home.path()) + " " +
                           Quoted(Path("bin/nimbrelctl")) + " udev-rule");
  ASSERT_EQ(run.rc, 0) << run.output;
  const std::string installed = ReadText(Path("lib/udev/rules.d/70-nimbrel.rules"));
  EXPECT_EQ(run.output, installed);
  // The installed rule must also equal the source copy, so all three texts match.
  EXPECT_EQ(installed, ReadText(SourceDir() / "data" / "70-nimbrel.rules"));
}

TEST_F(InstallTree, MetainfoSuggestsTheProgramForEveryIdOfTheRule) {
  std::set<std::string> rule;
  for (const RuleId& id : ParseUdevRuleIds(ReadText(Path("lib/udev/rules.d/70-nimbrel.rules")))) {
    char text[16];
    // %04x gives zero-padded lowercase hex, the same form MetainfoModaliasIds returns.
    std::snprintf(text, sizeof text, "%04x:%04x", id.vid, id.pid);
    rule.insert(text);
  }
  // The rule must name exactly six ids.
  EXPECT_EQ(rule.size(), 6u);
  EXPECT_EQ(MetainfoModaliasIds(ReadText(Path(std::string("share/metainfo/") + kAppId + ".metainfo.xml"))), rule);
}

// The word stands alone: no letter, digit or hyphen touches it.
bool HasWord(const std::string& text, const std::string& word) {
  // Underscores also count as part of a word, so "dpi" inside "dpi_list" or "dpi-list" is not a
  // match.
  auto part_of_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
  // The search goes on from at + 1, so a standalone use later in the text is still found after an
  // embedded one.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && part_of_word(text[at - 1]);
    const bool after = at + word.size() < text.size() && part_of_word(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

TEST_F(InstallTree, ManPageAndCompletionNameEveryCommand) {
  const std::string man = ReadText(Path("share/man/man1/nimbrelctl.1"));
  const std::string completion = ReadText(Path("share/bash-completion/completions/nimbrelctl"));
  for (const auto& command : cli::Commands()) {
    // Man pages escape the hyphen.
    std::string in_man;
    // For example, "udev-rule" is looked for as "udev\-rule".
    for (char c : command.name) in_man += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(man.find(in_man), std::string::npos) << command.name << " is not in nimbrelctl(1)";
    EXPECT_TRUE(HasWord(completion, command.name)) << command.name << " is not completed";
  }
  // groff is optional; with -ww every warning is printed, and -z discards the formatted output, so
  // any text left over means a warning.
  if (HaveProgram("groff")) {
    for (const char* page : {"nimbrel.1", "nimbrelctl.1"}) {
      const ShellRun run = RunShell("groff -man -ww -z " + Quoted(Path(std::string("share/man/man1/") + page)));
      EXPECT_EQ(run.rc, 0) << page;
      EXPECT_EQ(run.output, "") << page;
    }
  }
}

}  // namespace
}  // namespace nimbrel::test
