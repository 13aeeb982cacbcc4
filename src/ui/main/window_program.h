// The window program (nimbrel): its options, the start-up, the main window
// and its loop, the exit. main() only calls RunWindowProgram.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/main/window_core.h"

namespace nimbrel {

struct ProgramArgs {
  bool help = false;
  std::optional<std::filesystem::path> data_dir;
  std::optional<std::filesystem::path> tour_dir;
  WindowOptions window;
};

// Nothing (and why in error) for an unknown option or one without its value.
std::optional<ProgramArgs> ParseProgramArgs(const std::vector<std::string>& args, std::string& error);
const char* ProgramUsage();

// 0 after a normal exit, 1 when the window could not start, 2 for a usage
// error.
int RunWindowProgram(int argc, char** argv);

}  // namespace nimbrel
