/*
 * Drives nimbrelctl apply in-process against the simulated devices, with the bundled data and a
 * temporary per-user folder. The tests check the per-device result lines and the progress on
 * stderr. They check that bad --device and --flags values exit 2 with nothing applied, and that a
 * key bound to a deleted macro is named and gives exit code 1. Through the simulator's trace file
 * they also check that only the devices being changed are opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "base/file_io.h"

#include "cli/cli.h"
#include "cli/cli_test_util.h"
#include "support/test_support.h"

namespace nimbrel::cli {
namespace {

CtlResult Ctl(const test::TempDir& home, const std::vector<std::string>& args) { return RunCtl(home.path(), args); }

TEST(CmdApply, AppliesEveryBundledDeviceToTheVirtualSet) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  const CtlResult all = Ctl(home, {"--data-dir", data, "--simulate", "apply"});
  EXPECT_EQ(all.rc, 0) << all.err;
  EXPECT_EQ(all.out, "mouse: applied\nkeyboard: applied\npad: applied\n");
  // Progress goes to stderr, so stdout holds only the result lines compared above.
  EXPECT_NE(all.err.find("100%"), std::string::npos);

  // 0x1 is the lowest value the flags accept, per the range in the refusal message below.
  const CtlResult pad = Ctl(home, {"--data-dir", data, "--simulate", "apply", "--device", "pad", "--flags", "0x1"});
  EXPECT_EQ(pad.rc, 0) << pad.err;
  EXPECT_EQ(pad.out, "pad: applied\n");
}

TEST(CmdApply, BadArgumentsAreRefusedWithWhatIsValid) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--device", "tablet"}, "--device takes mouse, keyboard, pad or all"},
      {{"--device"}, "--device needs a value"},
      {{"--flags", "zz"}, "--flags takes a number 0x0001 to 0xFFFF, not zz"},
      {{"--flags"}, "--flags needs a value"},
      {{"now"}, "unexpected now; apply takes [--device"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--data-dir", data, "--simulate", "apply"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CtlResult r = Ctl(home, args);
    EXPECT_EQ(r.rc, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused argument must stop before any device is written, so stdout stays empty.
    EXPECT_EQ(r.out, "") << "nothing was applied";
  }
}

// A key whose macro file is gone: the apply goes on without it, names the
// key as the user numbers it with the macro's id, and ends with exit code 1.
TEST(CmdApply, AKeyWhoseMacroIsGoneIsNamedAndFailsTheCommand) {
  BundledCtl ctl;
  const CtlResult made = ctl({"macro", "new", "Build", "down B 50", "up B 20"});
  ASSERT_EQ(made.rc, 0) << made.err;
  // Takes the six hex digits that follow "id=0x" in the output of macro new; the expected error
  // below repeats them.
  const std::string id = made.out.substr(made.out.find("id=0x") + 5, 6);
  ASSERT_EQ(ctl({"key", "set", "4", "macro", "Build"}).rc, 0);
  // Deleting the macro file leaves key 4 bound in the profile to a macro that no longer exists.
  ASSERT_TRUE(std::filesystem::remove(ctl.home.path() / "Nimbrel" / "Mac" / "Build.mcf"));
  const CtlResult r = ctl({"--simulate", "apply", "--device", "mouse"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "mouse: applied with keys left out\n");
  // The leading newline makes Has match only at the start of a line, so the message must open its
  // own line of stderr.
  EXPECT_TRUE(Has("\n" + r.err, "\nKey K4 of mode 1: macro 0x" + id + " was not found; the key is switched off on the mouse.\n"))
      << r.err;
  // No line of stderr may begin with ": ", which would be a message printed with an empty name.
  EXPECT_FALSE(Has("\n" + r.err, "\n: ")) << r.err;
}

// The devices (vid:pid) a trace shows any transfer with.
std::set<std::string> TracedDevices(const std::filesystem::path& trace) {
  const auto bytes = ReadWholeFile(trace).value_or(std::vector<std::uint8_t>{});
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::set<std::string> ids;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind, id;
    words >> kind;
    // The first >> reads SET or GET, and the >> on the next line overwrites it with the vid:pid.
    if (kind == "FAIL") words >> id;  // FAIL SET|GET <vid>:<pid> ...
    // WAIT lines carry only a delay, so they add no device.
    if (kind != "WAIT" && words >> id) ids.insert(id);
  }
  return ids;
}

TEST(CmdApply, OnlyTheDevicesAppliedToAreOpened) {
  test::TempDir home;
  const std::string data = (test::SourceDir() / "data").string();
  auto traced = [&](std::vector<std::string> args) {
    const auto trace = home.path() / "trace.txt";
    args.insert(args.begin(), {"--data-dir", data, "--simulate", "--trace", trace.string()});
    const CtlResult r = Ctl(home, args);
    EXPECT_EQ(r.rc, 0) << r.err;
    return TracedDevices(trace);
  };
  const auto all = traced({"apply"});
  ASSERT_GE(all.size(), 3u);
  const auto pad = traced({"apply", "--device", "pad"});
  ASSERT_EQ(pad.size(), 1u);
  // The pad's single device must be one of those a full apply opened.
  EXPECT_EQ(all.count(*pad.begin()), 1u);
  // The editing commands' --apply: the keyboard's change touches the
  // keyboard only, the mouse's neither the keyboard nor the pad.
  const auto kb = traced({"kb", "light", "set", "0", "--apply"});
  ASSERT_EQ(kb.size(), 1u);
  EXPECT_NE(*kb.begin(), *pad.begin());
  // The mouse may open more than one interface, so only the absence of the pad and keyboard ids is
  // checked.
  const auto mouse = traced({"dpi", "set", "2", "1600", "--apply"});
  EXPECT_FALSE(mouse.empty());
  EXPECT_EQ(mouse.count(*pad.begin()), 0u);
  EXPECT_EQ(mouse.count(*kb.begin()), 0u);
}

}  // namespace
}  // namespace nimbrel::cli
