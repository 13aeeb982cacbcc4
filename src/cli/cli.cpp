/*
 * Keeps the command registry that each command file fills at static initialisation, parses the
 * command line into an Invocation and dispatches it. Main wraps both streams in filtering streams,
 * parses, saves the arguments as given, then calls RunCommand. RunCommand resolves help, refuses
 * duplicated options and runs the registered function; a window uses RunCommand alone for a
 * command sent to it. Exit code 2 marks a usage error throughout.
 */
#include "cli/cli.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <limits>

#include "cli/printable_output.h"

namespace nimbrel::cli {

namespace {

// A function-local static is built on first use, so registrars in other files can add to it during
// static initialisation, whatever order those files are initialised in.
std::vector<CommandInfo>& Registry() {
  static std::vector<CommandInfo> commands;
  return commands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: nimbrelctl [--data-dir DIR] [--simulate] [--trace FILE] [--json] [--verbose] COMMAND ...\n"
         "commands:\n";
  for (const auto& c : Commands()) out << "  " << c.usage << "\n";
}

}  // namespace

CommandRegistrar::CommandRegistrar(std::string name, std::string usage, CommandFunction run) {
  Registry().push_back({std::move(name), std::move(usage), std::move(run)});
}

const std::vector<CommandInfo>& Commands() { return Registry(); }

bool AsksHelp(const Invocation& inv) {
  return inv.command == "help" || std::any_of(inv.args.begin(), inv.args.end(), [](const std::string& a) {
           return a == "--help" || a == "-h";
         });
}

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& argv, Invocation& inv) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // Advances i past the value so it is never read as an option or the command; such an option
    // last on the line is an error.
    auto value = [&](std::optional<std::filesystem::path>& slot) -> std::optional<std::string> {
      if (i + 1 >= argv.size()) return a + " needs a value";
      slot = argv[++i];
      return std::nullopt;
    };
    if (a == "--data-dir") {
      if (auto e = value(inv.options.data_dir)) return e;
    } else if (a == "--trace") {
      if (auto e = value(inv.options.trace)) return e;
    } else if (a == "--json") {
      inv.options.json = true;
    } else if (a == "--simulate") {
      inv.options.simulate = true;
    } else if (a == "--verbose") {
      inv.options.verbose = true;
    } else if (inv.command.empty() && !a.empty() && a[0] != '-') {
      inv.command = a;
    } else if (inv.command.empty() && (a == "--help" || a == "-h")) {
      inv.command = "help";
    } else if (inv.command.empty()) {
      return "unknown option " + a;
    } else {
      inv.args.push_back(a);
    }
  }
  return std::nullopt;
}

std::optional<long long> ParseNumber(const std::string& text) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // Needs a digit after the prefix: "0x" alone stays decimal, stops at the x and is refused.
  // Example: "-0x1F" gives negative, base 16, 31, then -31.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  long long v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // On out of range, from_chars still moves p past every digit, so this check passes and the
  // clamped value is returned below.
  if (p != s.data() + s.size()) return std::nullopt;
  // A number too large for any range is still a number: it is refused by
  // its range like any other, never read as a word.
  if (ec == std::errc::result_out_of_range)
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  if (ec != std::errc()) return std::nullopt;
  return negative ? -v : v;
}

std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name) {
  // Stops one short of the end, so a trailing "--name" without a value stays in args where the
  // command can report it; only the first match is taken.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      std::string v = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return v;
    }
  }
  return std::nullopt;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

int Main(const std::vector<std::string>& argv, std::ostream& raw_out, std::ostream& raw_err) {
  PrintableStream out(raw_out);
  PrintableStream err(raw_err);
  Invocation inv;
  inv.out = &out;
  inv.err = &err;
  inv.terminal_out = &raw_out;
  inv.terminal_err = &raw_err;
  if (auto e = ParseCommandLine(argv, inv)) {
    err << "nimbrelctl: " << *e << "\n";
    PrintUsage(err);
    return 2;
  }
  // Copied before the command runs, because commands remove their options from args.
  inv.given_args = inv.args;
  const int code = RunCommand(inv);
  // A running window carried it out (the command's start-up sent it there).
  return inv.forwarded_exit.value_or(code);
}

int RunCommand(Invocation& inv) {
  std::ostream& out = *inv.out;
  std::ostream& err = *inv.err;
  // "help COMMAND" and "COMMAND --help" show that command's usage.
  const bool asks_help = AsksHelp(inv);
  // "help apply" becomes "apply --help". "help help" and a bare "help" print the full usage to
  // standard output and return 0; no command at all prints it to standard error and returns 2.
  if (inv.command == "help" && !inv.args.empty() && inv.args[0] != "help") {
    inv.command = inv.args[0];
    inv.args = {"--help"};
  } else if (inv.command.empty() || inv.command == "help") {
    PrintUsage(inv.command.empty() ? err : out);
    return inv.command.empty() ? 2 : 0;
  }
  for (const auto& c : Commands()) {
    if (c.name != inv.command) continue;
    if (asks_help || inv.args == std::vector<std::string>{"--help"}) {
      out << "usage: nimbrelctl " << c.usage << "\n";
      return 0;
    }
    // An option given twice would otherwise be taken once and its second
    // copy read as something else.
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
      const std::string& a = inv.args[i];
      // Only words of at least three characters starting with "--" are checked: "--file a --file
      // b" is refused with 2 before the command sees it.
      if (a.size() < 3 || a.compare(0, 2, "--") != 0) continue;
      if (std::find(inv.args.begin() + static_cast<std::ptrdiff_t>(i) + 1, inv.args.end(), a) != inv.args.end()) {
        err << "nimbrelctl: option " << a << " given twice\n";
        return 2;
      }
    }
    return c.run(inv);
  }
  err << "nimbrelctl: unknown command " << inv.command << "\n";
  PrintUsage(err);
  return 2;
}

}  // namespace nimbrel::cli
