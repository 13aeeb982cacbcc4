// nimbrelctl profile export|import and keycfg export|import: the profile
// menu's exchange entries. The file on the line answers the file dialog;
// --yes / --no answer the question an import asks when one of its macros
// exists already (without either the question is refused). A command that
// changes the store saves it as the program does.
#include "cli/cmd_exchange.h"

#include <ostream>
#include <string>

#include "base/pacer.h"
#include "base/utf.h"
#include "cli/profile_session.h"
#include "model/exchange_files.h"
#include "model/macro_library.h"
#include "model/time_id.h"

namespace nimbrel::cli {
namespace {

// The profile session with the macro library the main window also holds.
struct ExchangeSession {
  ProfileSession profiles;
  MacroLibrary library;
  RealPacer pacer;
  LocalClock clock;
  TimeIdMaker ids{pacer, clock};

  ExchangeSession(const Invocation& inv, CliAnswers answers) : profiles(inv, std::move(answers)) {
    if (!profiles.ok()) return;
    CNimbrelApp& app = profiles.app();
    LoadMacroLibrary(library, app.gVar(), app.szDataDir(), app.szExeDir());
  }
  bool may_replace = false;  // --force
  bool may_ask = true;       // --yes or --no answers an import's question

  ExchangeContext Context() {
    CNimbrelApp& app = profiles.app();
    ExchangeContext ctx{profiles.store(), library,    app.descriptions(), app.gVar(), app.texts(),
                        profiles.prompts(), ids,      app.szDataDir(),    {}};
    ctx.may_replace = may_replace;
    ctx.may_ask = may_ask;
    return ctx;
  }
};

int Code(ExchangeResult r) { return r == ExchangeResult::kDone ? 0 : 1; }

// An export's exit code; a refusal for a file that exists says how to
// replace it.
int ExportCode(Invocation& inv, ExchangeResult r, const ExchangeContext& ctx) {
  if (r == ExchangeResult::kRefused && ctx.refused_existing) *inv.err << "nimbrelctl: give --force to replace it\n";
  return Code(r);
}

int Usage(Invocation& inv, const char* usage) {
  *inv.err << "nimbrelctl: usage: " << usage << "\n";
  return 2;
}

constexpr const char* kKeyCfgUsage = "keycfg export FILE [--force] | keycfg import FILE";

int RunKeyCfg(Invocation& inv) {
  std::vector<std::string>& args = inv.args;
  CliAnswers answers = TakeAnswerOptions(args);
  const bool force = TakeFlag(args, "--force");
  if (args.size() != 2) return Usage(inv, kKeyCfgUsage);
  const std::string op = AsciiLower(args[0]);
  if (op != "export" && op != "import") return Usage(inv, kKeyCfgUsage);
  answers.file = args[1];
  ExchangeSession s(inv, answers);
  s.may_replace = force;
  if (!s.profiles.ok()) return 1;
  const GlobalSettings& gVar = s.profiles.app().gVar();
  // Key configurations hold mouse keys. (The window offers them only on
  // the mouse variants from firmware 16 on; the command line leaves that
  // choice to the user.)
  if (gVar.nMsFw == 0) {
    *inv.err << "nimbrelctl: no mouse is configured\n";
    return 1;
  }
  ExchangeContext ctx = s.Context();
  if (op == "export") {
    const ExchangeResult r = ExportKeyCfg(ctx);
    if (r == ExchangeResult::kDone) {
      *inv.out << "Exported the key tables of \"" << s.profiles.store().Current()->Name() << "\" to "
               << ctx.written.string() << "\n";
    }
    return ExportCode(inv, r, ctx);
  }
  // The command line works on the mouse: it is the device selected.
  const ExchangeResult r = ImportKeyCfg(ctx, true);
  if (r == ExchangeResult::kDone || r == ExchangeResult::kSaveFailed) {
    *inv.out << "Installed " << args[1] << " as the default key configuration; \""
             << s.profiles.store().Current()->Name() << "\" now has its mouse keys\n";
  }
  if (r == ExchangeResult::kSaveFailed) return s.profiles.Save();
  return Code(r);
}

}  // namespace

int RunProfileExchange(Invocation& inv, CliAnswers answers) {
  constexpr const char* kUsage = "profile export NAME FILE [--force] | profile import FILE [--yes|--no]";
  std::vector<std::string>& args = inv.args;
  const bool force = TakeFlag(args, "--force");
  const std::string op = AsciiLower(args[0]);
  if ((op == "export" && args.size() != 3) || (op == "import" && args.size() != 2)) return Usage(inv, kUsage);
  answers.file = args.back();
  const bool answered = answers.yes.has_value();
  ExchangeSession s(inv, answers);
  s.may_replace = force;
  s.may_ask = answered;
  if (!s.profiles.ok()) return 1;
  CProList& store = s.profiles.store();
  ExchangeContext ctx = s.Context();
  if (op == "export") {
    ProfileRecord* target = s.profiles.FindByName(args[1]);
    if (!target) return 1;
    // The export works on the current profile, as the menu entry does; the
    // selection is not saved.
    store.SelectProfile(target->id);
    const ExchangeResult r = ExportProfile(ctx);
    if (r == ExchangeResult::kDone) *inv.out << "Exported \"" << target->Name() << "\" to " << ctx.written.string() << "\n";
    return ExportCode(inv, r, ctx);
  }
  const ExchangeResult r = ImportProfile(ctx);
  if (r == ExchangeResult::kRefused && ctx.refused_existing)
    *inv.err << "nimbrelctl: give --yes to replace the macro files that exist, or --no to keep them\n";
  if (r == ExchangeResult::kDone || r == ExchangeResult::kSaveFailed) {
    *inv.out << "Imported \"" << store.Current()->Name() << "\" (" << ProfileIdText(store.Current()->id)
             << "), now the current profile\n";
  }
  if (r == ExchangeResult::kSaveFailed) return s.profiles.Save();
  return Code(r);
}

NIMBREL_COMMAND("keycfg", "keycfg export FILE [--force] | import FILE  the mouse key configuration as a .kyg file", RunKeyCfg);

}  // namespace nimbrel::cli
