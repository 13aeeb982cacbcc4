// nimbrelctl: the command-line front end. Each command lives in its own
// file and registers itself with NIMBREL_COMMAND.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::cli {

struct GlobalOptions {
  std::optional<std::filesystem::path> data_dir;  // --data-dir DIR
  std::optional<std::filesystem::path> trace;     // --trace FILE
  bool json = false;                              // --json
  bool simulate = false;                          // --simulate
  bool verbose = false;                           // --verbose: log to standard error
};

struct Invocation {
  GlobalOptions options;
  std::string command;
  std::vector<std::string> args;  // what follows the command, global options removed
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

using CommandFunction = std::function<int(Invocation&)>;

struct CommandInfo {
  std::string name;
  std::string usage;  // one line, shown by help
  CommandFunction run;
};

// Registers a command at static initialisation.
struct CommandRegistrar {
  CommandRegistrar(std::string name, std::string usage, CommandFunction run);
};

const std::vector<CommandInfo>& Commands();

// Parses global options anywhere on the line; the first other word is the
// command. Returns an error text on a bad option.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& argv, Invocation& inv);

// Numbers given on the command line: decimal or 0x hex, optional sign.
std::optional<long long> ParseNumber(const std::string& text);

// Finds "--name VALUE" in args, removes both; nothing when absent.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name);
// Finds the flag "--name" in args and removes it.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);

// Runs the whole program; returns the exit code.
int Main(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace nimbrel::cli

#define NIMBREL_CLI_CONCAT2(a, b) a##b
#define NIMBREL_CLI_CONCAT(a, b) NIMBREL_CLI_CONCAT2(a, b)
#define NIMBREL_COMMAND(name, usage, function) \
  static const ::nimbrel::cli::CommandRegistrar NIMBREL_CLI_CONCAT(kCommand_, __LINE__)(name, usage, function)
