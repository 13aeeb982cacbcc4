// nimbrelctl keycode, run as a program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct CommandResult {
  int status;
  std::string out;
};

// The build's nimbrelctl: NIMBREL_BINARY_DIR, else beside this test's own
// folder (build/tests -> build/bin).
std::filesystem::path NimbrelCtl() {
  if (const char* build = std::getenv("NIMBREL_BINARY_DIR")) return std::filesystem::path(build) / "bin" / "nimbrelctl";
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "bin" / "nimbrelctl";
}

CommandResult Keycode(const std::string& args) {
  std::filesystem::path exe = NimbrelCtl();
  std::string command = "XKB_DEFAULT_LAYOUT=us '" + exe.string() + "' keycode " + args + " 2>/dev/null";
  CommandResult run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 256> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(KeycodeCommand, PrintsCodeAndName) {
  struct Case {
    const char* args;
    const char* out;
  } cases[] = {
      {"vesk --kind 2 --mods 3 --key1 0x43", "0x00060321\nCtrl + Shift + C\n"},
      {"vesk --kind 8 --id 164 --param 0xF10A03", "0x030A0231\n - \n"},
      {"VESK --kind 2 --key1 65 --input-method 1", "0x00140021\nA\n"},
      {"tarn --kind 2 --key1 250", "0x20000000\nFn\n"},
      {"tarn --kind 2 --key1 0x0D --matrix 130", "0x00000058\nEnter\n"},
      {"tarn --kind 0x2 --key1 89 --kb-type 1", "0x0000001C\nZ\n"},
      {"olm --kind 2 --key1 250", "0x00B00000\nFn\n"},
      {"olm --kind 3 --id 34", "0xCD000001\n\n"},
      {"olm --kind 8 --id 163", "-1\nShift\n"},
      {"vesk --kind 8 --id 166 --param 1", "-1\n - 0\n"},
      {"vesk --kind 5 --macro 0x1234", "-1\n\n"},
      {"vesk --kind 9 --param 0x04001234", "0x04001234\n\n"},
  };
  for (const Case& c : cases) {
    CommandResult run = Keycode(c.args);
    EXPECT_EQ(run.status, 0) << c.args;
    EXPECT_EQ(run.out, c.out) << c.args;
  }
}

TEST(KeycodeCommand, RejectsBadInput) {
  for (const char* args : {"", "pad --kind 1", "vesk --kind 0x1G", "vesk --key1 256", "vesk --param -1",
                           "vesk tarn", "vesk --kind"}) {
    CommandResult run = Keycode(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
  }
}

}  // namespace
