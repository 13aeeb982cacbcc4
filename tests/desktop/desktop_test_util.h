// Running the build's tools (cmake, cpack, validators) from a test, and the
// facts of the install tree that several tests compare.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace nimbrel::test {

struct ShellRun {
  int rc = -1;
  std::string output;  // standard output and standard error together
};

// Runs a shell command line; its exit code and everything it wrote.
ShellRun RunShell(const std::string& command);
// The text quoted for the shell.
std::string Quoted(const std::filesystem::path& path);
bool HaveProgram(const std::string& name);

// The build folder the tests belong to (NIMBREL_BINARY_DIR).
std::filesystem::path BinaryDir();

std::string ReadText(const std::filesystem::path& path);

// The width and height of a PNG file from its header; {0, 0} when it is no
// PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::filesystem::path& path);

// "usb:v258Ap1007d*" entries of a metainfo file, as "258a:1007".
std::set<std::string> MetainfoModaliasIds(const std::string& xml);

}  // namespace nimbrel::test
