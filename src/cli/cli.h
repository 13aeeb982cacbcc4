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

class CommandHost;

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
  // The same streams unfiltered (out and err show control characters of
  // the texts they pass as "?"): for the progress bar's carriage returns,
  // and for output filtered where it was made (a forwarded command's).
  // Null: out and err.
  std::ostream* terminal_out = nullptr;
  std::ostream* terminal_err = nullptr;
  // The window that carries the command out for a nimbrelctl beside it;
  // none when nimbrelctl runs the command itself.
  CommandHost* host = nullptr;
  // The arguments as given (a command takes its options out of args): what
  // is sent to a running window.
  std::vector<std::string> given_args;
  // Set when a running window carried the command out: its exit code,
  // which Main returns (the command itself ended early).
  mutable std::optional<int> forwarded_exit;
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
// Whether the command line asks for usage (help, --help, -h).
bool AsksHelp(const Invocation& inv);

// Parses global options anywhere on the line; the first other word is the
// command. Returns an error text on a bad option.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& argv, Invocation& inv);

// Numbers given on the command line: decimal or 0x hex, optional sign.
std::optional<long long> ParseNumber(const std::string& text);

// Finds "--name VALUE" in args, removes both; nothing when absent.
std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name);
// Finds the flag "--name" in args and removes it.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);

// Runs the whole program; returns the exit code. A command that changes
// the stores or talks to a device goes to a running window when there is one
// (beside_window.h; AppSession::Open sends it).
int Main(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// Runs one command as it is given, in this process: the window's way of
// carrying out a command sent to it (options.data_dir and simulate are the
// window's; host is the window).
int RunCommand(Invocation& inv);

}  // namespace nimbrel::cli

#define NIMBREL_CLI_CONCAT2(a, b) a##b
#define NIMBREL_CLI_CONCAT(a, b) NIMBREL_CLI_CONCAT2(a, b)
#define NIMBREL_COMMAND(name, usage, function) \
  static const ::nimbrel::cli::CommandRegistrar NIMBREL_CLI_CONCAT(kCommand_, __LINE__)(name, usage, function)
