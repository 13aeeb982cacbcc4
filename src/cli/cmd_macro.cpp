// nimbrelctl macros | macro show|new|delete: the macro folder from the
// command line, written exactly as the macro editor writes it.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/pacer.h"
#include "cli/bounded_input.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/macro_lines.h"
#include "cli/macro_session.h"
#include "model/macro_limits.h"
#include "model/time_id.h"

namespace nimbrel::cli {

namespace {

int Macros(Invocation& inv) {
  CliPrompts prompts(*inv.err);
  if (!inv.args.empty()) {
    *inv.err << "usage: nimbrelctl macros\n";
    return 2;
  }
  auto s = OpenMacroSession(inv, prompts);
  return s ? ListMacroTree(*s, MacroKind::kMacro, inv) : 1;
}

// The events: the words after the name, each one or more lines separated by
// ";", or the lines of --from FILE ("-" for standard input).
std::optional<std::string> EventText(std::vector<std::string>& args, const Invocation& inv) {
  std::string text;
  if (auto from = TakeOption(args, "--from")) {
    // A macro holds a few hundred events at most: far more lines than that
    // is not a macro (an endless source, a binary file).
    const BoundedText read = ReadBoundedFile(*from, InputBounds{256 << 10, 20000, 1024});
    if (!read.text) {
      *inv.err << "nimbrelctl: " << read.error << "\n";
      return std::nullopt;
    }
    text = *read.text + "\n";
  }
  for (const auto& a : args) text += a + "\n";
  return text;
}

int NewMacro(Invocation& inv, std::vector<std::string> args) {
  CliPrompts prompts(*inv.err);
  if (args.empty()) {
    *inv.err << "usage: nimbrelctl macro new [GROUP/]NAME [EVENT ...] [--from FILE] [--id ID]\n";
    return 2;
  }
  const std::string name = args.front();
  args.erase(args.begin());
  // --id gives the macro a chosen id, so that a key table naming that id
  // (a profile template, a shipped default) finds it.
  std::uint32_t wanted_id = 0;
  if (auto id_text = TakeOption(args, "--id")) {
    const auto id = ParseNumber(*id_text);
    if (!id || *id <= 0 || *id > 0xFFFFFF) {
      *inv.err << "nimbrelctl: --id takes a number from 1 to 0xFFFFFF\n";
      return 2;
    }
    wanted_id = static_cast<std::uint32_t>(*id);
  }
  const auto text = EventText(args, inv);
  if (!text) return 1;
  const ParsedEvents parsed = ParseMacroLines(*text);
  if (!parsed.error.empty()) {
    *inv.err << "nimbrelctl: " << parsed.error << "\n";
    return 2;
  }
  auto s = OpenMacroSession(inv, prompts);
  if (!s) return 1;
  const int max_events = s->settings.limits.nMacroMaxEvents > 0 ? s->settings.limits.nMacroMaxEvents : 170;
  const int limit = std::min(max_events, kMacroMaxEventsWalked);
  if (static_cast<int>(parsed.events.size()) > limit) {
    // The program's own message, then what it means here.
    prompts.ShowMessage("The number of key has reached its maximum.");
    *inv.err << "nimbrelctl: the macro has " << parsed.events.size() << " events; this device combination takes at most "
             << limit << "\n";
    return 1;
  }
  const int max_delay = s->settings.limits.nMacroMaxDelay;
  std::vector<MacroEvent> events = parsed.events;
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < events.size(); ++i) {
    MacroEvent& e = events[i];
    if (MouseEventBit(e.code) != 0 && (MouseEventBit(e.code) & s->library.mouse_mask.Current()) == 0) {
      prompts.ShowMessage("This macro contains unsupported key.");
      return 1;
    }
    // The editor records or enters a longer delay as the longest the
    // devices take, and so does the command line, saying so.
    if (max_delay > 0 && e.delay.get() > static_cast<std::uint32_t>(max_delay)) {
      notes.push_back("Event " + std::to_string(i + 1) + ": a delay is at most " + std::to_string(max_delay) + " ms; " +
                      std::to_string(e.delay.get()) + " is stored as " + std::to_string(max_delay) + ".");
      e.delay = static_cast<std::uint32_t>(max_delay);
    }
  }
  if (wanted_id != 0 && s->library.macros.FindMacro(wanted_id) != nullptr) {
    *inv.err << "nimbrelctl: a macro with the id 0x" << std::hex << wanted_id << std::dec << " exists already\n";
    return 1;
  }
  SimpleMacroTree tree = s->Tree(MacroKind::kMacro);
  const auto place = PlaceNewRecord(*s, MacroKind::kMacro, tree, name, prompts);
  if (!place) return 1;
  RealPacer pacer;
  LocalClock clock;
  TimeIdMaker ids(pacer, clock);
  StMacro record = InitMacro(place->name, ids, s->library.macros);
  if (wanted_id != 0) record.MacroID = wanted_id;
  for (std::size_t i = 0; i < events.size(); ++i) record.events[i] = events[i];
  if (is_macro_too_large(record, s->settings)) {
    prompts.ShowMessage("This macro is too large.");
    return 1;
  }
  for (const std::string& n : notes) *inv.out << n << "\n";
  return StoreNewRecord(*s, MacroKind::kMacro, tree, *place, record, inv, prompts);
}

int Macro(Invocation& inv) {
  std::vector<std::string> args = inv.args;
  const std::string sub = args.empty() ? "" : args.front();
  if (!args.empty()) args.erase(args.begin());
  if (sub == "new") return NewMacro(inv, args);
  if ((sub == "show" || sub == "delete") && args.size() == 1) {
    CliPrompts prompts(*inv.err);
    auto s = OpenMacroSession(inv, prompts);
    if (!s) return 1;
    return sub == "show" ? ShowMacro(*s, MacroKind::kMacro, args[0], inv)
                         : DeleteMacro(*s, MacroKind::kMacro, args[0], inv, prompts);
  }
  *inv.err << "usage: nimbrelctl macro show NAME | new [GROUP/]NAME [EVENT ...] [--from FILE] [--id ID] | delete NAME\n";
  return 2;
}

}  // namespace

NIMBREL_COMMAND("macros", "macros                          list the macro folder (groups as MacroDir says)", Macros);
NIMBREL_COMMAND("macro",
                "macro show NAME | new [GROUP/]NAME EVENT... [--from FILE] [--id ID] | delete NAME\n"
                "                                  events: \"down A 50\" \"up A 20\" \"scroll-up 3 10\" (see README)",
                Macro);

}  // namespace nimbrel::cli
