// The Debian package: cpack makes a .deb whose control data names the
// libraries the programs need and udev, whose files unpack (dpkg-deb -x, no
// installation on this machine) to the /usr layout, and whose maintainer
// scripts make udev take the rule for devices plugged in already.
#include <gtest/gtest.h>

#include "desktop/desktop_test_util.h"
#include "support/test_support.h"

namespace nimbrel::test {
namespace {

namespace fs = std::filesystem;

TEST(DebianPackage, UnpacksToTheUsrLayoutWithItsDependenciesAndScripts) {
  if (!HaveProgram("cpack") || !HaveProgram("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb missing";
  TempDir scratch;
  const ShellRun pack = RunShell("cd " + Quoted(scratch.path()) + " && cpack -G DEB --config " +
                            Quoted(BinaryDir() / "CPackConfig.cmake") + " -B " + Quoted(scratch.path() / "out"));
  ASSERT_EQ(pack.rc, 0) << pack.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(scratch.path() / "out"))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << pack.output;

  const ShellRun fields = RunShell("dpkg-deb -f " + Quoted(deb) + " Package Depends");
  ASSERT_EQ(fields.rc, 0) << fields.output;
  EXPECT_NE(fields.output.find("Package: nimbrel"), std::string::npos) << fields.output;
  for (const char* dependency : {"udev", "libudev1", "libpugixml", "libglib2.0-0", "libc6"})
    EXPECT_NE(fields.output.find(dependency), std::string::npos) << dependency << " in " << fields.output;
  if (fs::exists(BinaryDir() / "bin" / "nimbrel")) {
    EXPECT_NE(fields.output.find("libqt6widgets6"), std::string::npos) << fields.output;
  }

  const fs::path root = scratch.path() / "root";
  const ShellRun unpack = RunShell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root));
  ASSERT_EQ(unpack.rc, 0) << unpack.output;
  for (const char* relative : {"usr/bin/nimbrelctl", "usr/share/nimbrel/cfg.ini", "usr/lib/udev/rules.d/70-nimbrel.rules",
                               "usr/share/applications/org.nimbrel.Nimbrel.desktop",
                               "usr/share/metainfo/org.nimbrel.Nimbrel.metainfo.xml",
                               "usr/share/icons/hicolor/48x48/apps/nimbrel.png", "usr/share/man/man1/nimbrelctl.1",
                               "usr/share/bash-completion/completions/nimbrelctl"})
    EXPECT_TRUE(fs::is_regular_file(root / relative)) << relative;
  // Nothing outside /usr: removing the package leaves no rule behind as a
  // kept configuration file.
  for (const auto& entry : fs::directory_iterator(root)) EXPECT_EQ(entry.path().filename(), "usr");

  // The unpacked program finds the unpacked data.
  TempDir home;
  const ShellRun rule = RunShell("env -u NIMBREL_DATA_DIR XDG_DATA_HOME=" + Quoted(home.path()) + " " +
                            Quoted(root / "usr/bin/nimbrelctl") + " udev-rule");
  EXPECT_EQ(rule.rc, 0) << rule.output;
  EXPECT_EQ(rule.output, ReadText(root / "usr/lib/udev/rules.d/70-nimbrel.rules"));

  const fs::path control = scratch.path() / "control";
  const ShellRun extract = RunShell("dpkg-deb -e " + Quoted(deb) + " " + Quoted(control));
  ASSERT_EQ(extract.rc, 0) << extract.output;
  for (const char* script : {"postinst", "postrm"}) {
    EXPECT_EQ(ReadText(control / script), ReadText(SourceDir() / "desktop" / "debian" / script)) << script;
    EXPECT_NE(fs::status(control / script).permissions() & fs::perms::owner_exec, fs::perms::none) << script;
  }
}

// Runs a maintainer script with a udevadm that notes its arguments.
std::string RunScript(const char* script, const char* argument, bool with_udevadm) {
  TempDir bin;
  const fs::path log = bin.path() / "calls";
  if (with_udevadm) {
    bin.Write("udevadm", "#!/bin/sh\necho \"$*\" >> " + Quoted(log) + "\n");
    fs::permissions(bin.path() / "udevadm", fs::perms::owner_all);
  }
  // Without the fake, PATH holds no udevadm at all.
  const std::string path = with_udevadm ? Quoted(bin.path()) + ":/usr/bin:/bin" : std::string("/nonexistent");
  const ShellRun run = RunShell("PATH=" + path + " /bin/sh " + Quoted(SourceDir() / "desktop" / "debian" / script) + " " +
                           argument);
  EXPECT_EQ(run.rc, 0) << script << " " << argument << ": " << run.output;
  return ReadText(log);
}

TEST(DebianPackage, MaintainerScriptsReloadTheRulesAndTriggerHidraw) {
  const std::string reload = "control --reload-rules\ntrigger --subsystem-match=hidraw --action=change\n";
  EXPECT_EQ(RunScript("postinst", "configure", true), reload);
  EXPECT_EQ(RunScript("postrm", "remove", true), reload);
  EXPECT_EQ(RunScript("postrm", "purge", true), reload);
  // An upgrade's old-version removal leaves the rule alone; the new
  // package's configure reloads.
  EXPECT_EQ(RunScript("postrm", "upgrade", true), "");
  // Where udev is not there at all (a container), installing still succeeds.
  EXPECT_EQ(RunScript("postinst", "configure", false), "");
}

}  // namespace
}  // namespace nimbrel::test
