// nimbrelctl reapply on|off|status: ReapplyOnArrival in lang.ini, the option
// that sends the current profile again to a device after it was plugged in
// and after the system woke from sleep (off by default). The tray menu's
// check item switches the same value.
#include <cstring>
#include <ostream>

#include "app/lang_options.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/command_host.h"
#include "cli/json_writer.h"

namespace nimbrel::cli {
namespace {

int RunReapply(Invocation& inv) {
  if (inv.args.size() != 1 || (inv.args[0] != "on" && inv.args[0] != "off" && inv.args[0] != "status")) {
    *inv.err << "nimbrelctl: reapply takes one of on, off, status\n";
    return 2;
  }
  CliPrompts prompts(*inv.err);
  const auto session = AppSession::Open(inv, prompts);
  if (!session) return 1;
  const CNimbrelApp& app = session->app();
  const auto lang = app.szDataDir() / "lang.ini";
  if (inv.args[0] == "status") {
    const bool on = app.gVar().nReapplyOnArrival != 0;
    if (inv.options.json) {
      JsonWriter w(*inv.out);
      w.BeginObject().Field("reapplyOnArrival", on).Field("file", lang.string()).EndObject();
    } else {
      *inv.out << (on ? "on" : "off") << " (ReapplyOnArrival in " << lang.string() << ")\n";
    }
    return 0;
  }
  const bool on = inv.args[0] == "on";
  if (const int err = SaveReapplyOnArrival(app.szDataDir(), on); err != 0) {
    *inv.err << "nimbrelctl: cannot write " << lang.string() << ": " << std::strerror(err) << "\n";
    return 1;
  }
  // Carried out by a running window, which follows at once.
  if (inv.host != nullptr) inv.host->ReapplyChanged(on);
  *inv.out << "Re-apply on plug-in and resume is " << (on ? "on" : "off") << ".\n";
  return 0;
}

}  // namespace

NIMBREL_COMMAND("reapply", "reapply on|off|status    send the profile again after plug-in and resume (ReapplyOnArrival)",
                RunReapply);

}  // namespace nimbrel::cli
