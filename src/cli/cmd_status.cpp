// nimbrelctl status: whether a window runs for this product data, which
// devices it holds, and the current profile (the window's when one runs,
// else the store's).
#include <ostream>

#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/json_writer.h"
#include "cli/profile_session.h"
#include "cli/window_status.h"
#include "platform/instance_lock.h"

namespace nimbrel::cli {
namespace {

// Reports the state when no window answers: holder names a command that holds the instance lock,
// or is empty. The profile comes from the store through a ProfileSession, so this returns 1 only
// when that session fails to open, and 0 otherwise.
int NoWindow(Invocation& inv, const std::string& holder) {
  ProfileSession s(inv, {});
  if (!s.ok()) return 1;
  // A store not saved yet has only the fresh profiles this load made.
  std::error_code ec;
  // The current profile is taken only when the store file exists on disk; otherwise cur stays
  // null, the JSON profile is null and the text line is left out.
  const ProfileRecord* cur =
      std::filesystem::is_regular_file(s.store().ProStorePath(), ec) ? s.store().Current() : nullptr;
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject().Field("window", false);
    if (!holder.empty()) w.Field("lockHeldBy", holder);
    w.Key("profile");
    if (cur) {
      w.BeginObject().Field("name", cur->Name()).Field("id", ProfileIdText(cur->id)).EndObject();
    } else {
      w.Null();
    }
    w.EndObject();
    return 0;
  }
  *inv.out << "No window runs" << (holder.empty() ? "" : " (" + holder + " holds the instance lock)") << ".\n";
  if (cur) *inv.out << "Current profile: \"" << cur->Name() << "\" (" << ProfileIdText(cur->id) << ")\n";
  return 0;
}

// Exit codes: 2 for any argument, 1 when the session or the window's state cannot be read, 0 when
// a report is written.
int RunStatus(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl status: unexpected " << inv.args.front() << "\n";
    return 2;
  }
  std::string name;
  {
    CliPrompts prompts(*inv.err);
    const auto session = AppSession::Open(inv, prompts);
    if (!session) return 1;
    name = session->app().instance_name();
  }
  FileInstanceLock lock;
  FileInstanceLock::AskFailure why;
  const auto reply = lock.Ask(name, InstanceMessage{InstanceKind::kStatus, {}}, 5000, &why);
  if (!reply && why.other_build) {
    *inv.err << "nimbrelctl: the program that holds the instance lock of " << name << " comes from another build ("
             << why.text << "); its state cannot be read\n";
    return 1;
  }
  // No reply, and not a foreign build: nothing holds the lock, so no holder is named.
  if (!reply) return NoWindow(inv, {});
  if (reply->kind == InstanceKind::kBusy) {
    // Another command holds the lock (it answers busy), or the window is
    // still starting.
    const auto who = lock.Ask(name, InstanceMessage{InstanceKind::kWho, {}}, 2000);
    // A who reply counts as a command only with exactly three fields and "command" first;
    // fields[1] is then its pid and fields[2] its name. Any other answer falls through, and the
    // busy reply then fails the kOk test below.
    if (who && who->fields.size() == 3 && who->fields[0] == "command")
      return NoWindow(inv, who->fields[2] + " (pid " + who->fields[1] + ")");
  }
  // Only a kOk reply is parsed; any other kind, including busy from a window still starting, ends
  // in the error below.
  const auto status = reply->kind == InstanceKind::kOk ? ParseWindowStatus(reply->fields) : std::nullopt;
  if (!status) {
    *inv.err << "nimbrelctl: a window holds the instance lock of " << name << " but its state could not be read"
             << (reply->fields.empty() ? std::string() : ": " + reply->fields.front()) << "\n";
    return 1;
  }
  const WindowStatus& s = *status;
  if (inv.options.json) {
    JsonWriter w(*inv.out);
    w.BeginObject().Field("window", true).Field("pid", s.pid).Field("shown", s.shown).Field("simulate", s.simulate);
    w.Field("productDir", s.product_dir).Field("dataDir", s.data_dir).Field("reapplyOnArrival", s.reapply);
    w.Key("profile");
    // An empty profile_id means the window has not loaded its profiles yet, so the profile is
    // written as null.
    if (!s.profile_id.empty()) {
      w.BeginObject().Field("name", s.profile).Field("id", s.profile_id).EndObject();
    } else {
      w.Null();
    }
    w.Key("devices");
    WriteWindowDevicesJson(w, s.devices);
    w.EndObject();
    return 0;
  }
  std::ostream& out = *inv.out;
  out << "The window runs (pid " << s.pid << "), " << (s.shown ? "shown" : "hidden") << ", on "
      << (s.simulate ? "the virtual devices" : "the attached devices") << ".\n";
  out << "Product data: " << s.product_dir << "\nProfiles: " << s.data_dir << "\n";
  if (!s.profile_id.empty()) {
    out << "Current profile: \"" << s.profile << "\" (" << s.profile_id << ")\n";
  } else {
    out << "Current profile: not loaded yet (the window loads the profiles when it is first opened)\n";
  }
  out << "Devices:\n";
  WriteWindowDevices(out, s.devices);
  out << "Re-apply on plug-in and resume: " << (s.reapply ? "on" : "off") << "\n";
  return 0;
}

}  // namespace

NIMBREL_COMMAND("status", "status    whether the window runs, the devices it holds, the current profile", RunStatus);

}  // namespace nimbrel::cli
