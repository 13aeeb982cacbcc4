// nimbrelctl keycode, run as a program on a small product data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

// status is the program's exit code, or -1 when it could not be started or did not exit normally;
// out is everything it wrote to stdout.
struct CommandResult {
  int status;
  std::string out;
};

// The build's nimbrelctl: NIMBREL_BINARY_DIR, else beside this test's own
// folder (build/tests -> build/bin).
std::filesystem::path NimbrelCtl() {
  // /proc/self/exe names this test binary, and two parent_path calls climb from it to the build
  // folder. If reading the link fails, ec is set and self is empty, so the result is the relative
  // path bin/nimbrelctl.
  if (const char* build = std::getenv("NIMBREL_BINARY_DIR")) return std::filesystem::path(build) / "bin" / "nimbrelctl";
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "bin" / "nimbrelctl";
}

class KeycodeCommand : public ::testing::Test {
 protected:
  KeycodeCommand() {
    // A minimal product folder: cfg.ini gives keyboard type 1, input method 2 and one sensor
    // section with three DPI steps, and text.xml gives the names the output uses, such as Strg for
    // Ctrl.
    dir_.Write("data/cfg.ini",
               "[OPT]\nappdir=KeycodeTest\nKbType=1\nInputMethod=2\nMsFw=1\n"
               "[MS]\nSensor=13152\nSnipMenu=1,0\n"
               "[SENSOR_1]\nSensor=13152\nDPISET=400,800,1600\nDPILK=9,10,11\nK1_1=1,11,0,1\n");
    dir_.Write("data/text.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n"
               "<tc_fire>Fire</tc_fire><tc_menu>Right</tc_menu><tc_PL>Play</tc_PL>"
               "<tc_snipe>Snipe</tc_snipe><tc_mac_def>Macro</tc_mac_def><tc_ctrl>Strg</tc_ctrl>\n</config>\n");
  }

  CommandResult Keycode(const std::string& args) const { return Ctl("keycode " + args); }

  CommandResult Ctl(const std::string& args) const {
    // The keyboard layout is fixed to us and XDG_DATA_HOME points at the temporary home, so
    // results do not depend on the machine. stderr is discarded, so only stdout is compared.
    std::string command = "XKB_DEFAULT_LAYOUT=us XDG_DATA_HOME='" + (dir_ / "home").string() + "' '" +
                          NimbrelCtl().string() + "' --data-dir '" + (dir_ / "data").string() + "' " + args +
                          " 2>/dev/null";
    CommandResult run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 256> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
    int status = pclose(pipe);
    // WEXITSTATUS is meaningful only when the child exited normally; a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  nimbrel::test::TempDir dir_;
};

TEST_F(KeycodeCommand, PrintsCodeAndName) {
  struct Case {
    const char* args;
    const char* out;
  } cases[] = {
      {"vesk --kind 2 --mods 3 --key1 0x43", "0x00060321\nStrg + Shift + C\n"},
      {"vesk --kind 8 --id 164 --param 0xF10A03", "0x030A0231\nFire - Right\n"},
      // cfg.ini: InputMethod 2 (German) sends Z for Y, KbType 1 names 89 "Z"
      {"VESK --kind 2 --key1 89", "0x001D0021\nZ\n"},
      {"vesk --kind 2 --key1 89 --input-method 0 --kb-type 0", "0x001C0021\nY\n"},
      {"tarn --kind 2 --key1 250", "0x20000000\nFn\n"},
      {"tarn --kind 2 --key1 0x0D --matrix 130", "0x00000058\nEnter\n"},
      {"olm --kind 2 --key1 250", "0x00B00000\nFn\n"},
      {"olm --kind 3 --id 34", "0xCD000001\nPlay\n"},
      {"olm --kind 8 --id 163", "-1\nShift\n"},
      {"vesk --kind 8 --id 166 --param 2", "0x00000A42\nSnipe - 800\n"},
      {"vesk --kind 8 --id 166 --param 4", "-1\nSnipe - 0\n"},
      {"vesk --kind 5 --macro 0x1234", "-1\n\n"},
      {"vesk --kind 9 --param 0x04001234", "0x04001234\n\n"},
  };
  // Each case expects exit 0 and two lines: the hardware code in hex, or -1 where the function has
  // none, and then the function's name, which is empty for a macro id that does not exist.
  for (const Case& c : cases) {
    CommandResult run = Keycode(c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.out, c.out) << c.args;
  }
}

TEST_F(KeycodeCommand, MacrosComeFromTheUsersMacroFolder) {
  // Makes a macro in the temporary home and takes its id from the text after id=, up to the next
  // space or newline.
  CommandResult made = Ctl("macro new Combo");
  ASSERT_EQ(made.status, 0);
  std::size_t at = made.out.find("id=");
  ASSERT_NE(at, std::string::npos) << made.out;
  std::string id = made.out.substr(at + 3, made.out.find_first_of(" \n", at) - at - 3);
  // The same macro gets a different code in each family, and both are named after the macro
  // itself.
  EXPECT_EQ(Keycode("vesk --kind 5 --macro " + id).out, "0x01010070\nMacro - Combo\n");
  EXPECT_EQ(Keycode("tarn --kind 5 --macro " + id).out, "0x10000100\nMacro - Combo\n");
}

TEST_F(KeycodeCommand, RejectsBadInput) {
  // No family, the unknown family pad, a malformed number, a key over 255, a negative param, two
  // families, and a flag without its value are all usage errors: exit 2 with nothing on stdout.
  for (const char* args : {"", "pad --kind 1", "vesk --kind 0x1G", "vesk --key1 256", "vesk --param -1",
                           "vesk tarn", "vesk --kind"}) {
    CommandResult run = Keycode(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
  }
}

}  // namespace
