// nimbrelctl autostart on|off|status: the login autostart entry that starts
// the window hidden in the tray (`nimbrel --minimized`). The tray menu's
// check item switches the same entry.
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "cli/json_writer.h"
#include "platform/autostart.h"

namespace nimbrel::cli {
namespace {

// Reports the entry as ReadAutostart reads it, plus whether the autostart folder exists; both
// output forms exit 0 whatever the state.
int Status(Invocation& inv) {
  const auto dir = AutostartDir();
  const AutostartStatus status = ReadAutostart(dir);
  std::error_code ec;
  // The error_code form makes a failed check count as no folder instead of throwing.
  const bool folder = std::filesystem::is_directory(dir, ec);
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject()
        .Field("autostart", status.on)
        .Field("file", status.file.string())
        .Field("folderExists", folder)
        .Field("exec", status.exec)
        .Field("note", status.note)
        .EndObject();
    return 0;
  }
  // An entry that is on is reported first; otherwise a missing folder is named before any note
  // about an existing file.
  if (status.on) {
    *inv.out << "on: " << status.file.string() << " runs " << status.exec << " at login\n";
  } else if (!folder) {
    *inv.out << "off (there is no autostart folder " << dir.string() << " yet; autostart on makes it)\n";
  } else if (!status.note.empty()) {
    *inv.out << "off: " << status.file.string() << " exists, but " << status.note << "\n";
  } else {
    *inv.out << "off\n";
  }
  return 0;
}

// Exactly one word is taken; a wrong count or word is a usage error with 2, and a failed change
// exits 1 with its message on standard error.
int RunAutostart(Invocation& inv) {
  if (inv.args.size() != 1) {
    *inv.err << "nimbrelctl: autostart takes one of on, off, status\n";
    return 2;
  }
  const std::string& word = inv.args[0];
  if (word == "status") return Status(inv);
  if (word != "on" && word != "off") {
    *inv.err << "nimbrelctl: autostart: '" << word << "' is not one of on, off, status\n";
    return 2;
  }
  const AutostartChange change = SetAutostart(AutostartDir(), word == "on", AutostartProgram());
  (change.ok ? *inv.out : *inv.err) << change.message << "\n";
  return change.ok ? 0 : 1;
}

}  // namespace

NIMBREL_COMMAND("autostart", "autostart on|off|status    start the window hidden in the tray at login (off by default)",
                RunAutostart);

}  // namespace nimbrel::cli
