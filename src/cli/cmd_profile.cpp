// nimbrelctl profiles / profile add|rename|delete|select|reset: the profile
// list and what the main window's profile buttons and menus do. A command
// that changes something saves the store and the current id, as the program
// does when it exits.
#include <ostream>
#include <string>

#include "base/utf.h"
#include "cli/cli.h"
#include "cli/cmd_exchange.h"
#include "cli/json_writer.h"
#include "cli/profile_session.h"
#include "devices/device_families.h"
#include "model/profile_operations.h"

namespace nimbrel::cli {
namespace {

void ListText(std::ostream& out, ProfileSession& s) {
  const CProList& store = s.store();
  out << "Profiles in " << store.ProStorePath().string() << " (" << store.Count() << " of " << kMaxProfiles << "):\n";
  if (store.Count() == 0) out << "  (none)\n";
  int i = 1;
  for (const ProfileRecord* r : store.List()) {
    out << (r == store.Current() ? "* " : "  ") << i++ << "  " << ProfileIdText(r->id) << "  " << r->Name();
    const std::string sound = r->SoundPath();
    if (!sound.empty()) out << "  (sound " << sound << ")";
    out << "\n";
  }
}

void ListJson(std::ostream& out, ProfileSession& s) {
  const CProList& store = s.store();
  JsonWriter w(out);
  w.BeginObject();
  w.Field("store", store.ProStorePath().string());
  w.Field("current", store.Current() ? static_cast<unsigned>(store.Current()->id) : 0u);
  w.Key("profiles").BeginArray();
  for (const ProfileRecord* r : store.List()) {
    w.BeginObject()
        .Field("name", r->Name())
        .Field("id", static_cast<unsigned>(r->id))
        .Field("current", r == store.Current())
        .Field("sound", r->SoundPath())
        .EndObject();
  }
  w.EndArray();
  w.Key("messages").BeginArray();
  for (const auto& m : s.prompts().messages()) w.BeginObject().Field("title", m.title).Field("text", m.text).EndObject();
  w.EndArray().EndObject();
}

int RunProfiles(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl: profiles takes no arguments\n";
    return 2;
  }
  ProfileSession s(inv, {});
  if (!s.ok()) return 1;
  if (inv.options.json) ListJson(*inv.out, s);
  else ListText(*inv.out, s);
  return 0;
}

// The exit code of a user operation: 0 done, 1 refused, cancelled or not
// saved (the reason is on standard error already).
int ResultCode(ProfileOpResult r) { return r == ProfileOpResult::kDone ? 0 : 1; }

// Resets the profile's sections of every configured device, as the reset
// button does for its device: the start-up sound of the product, the
// model's defaults, the template keys for the mouse, and a full apply to
// come at the next connection.
void ResetProfile(ProfileSession& s, ProfileRecord& record) {
  const std::filesystem::path sound = s.app().szExeDir() / kProfileSoundFile;
  if (!record.SetSoundPath(sound.string())) record.SetSoundPath("");
  const DeviceModels& models = s.models();
  for (DeviceRole role : kDeviceRoles) {
    CHidDev* model = models.Get(role);
    if (!model) continue;
    model->ResetProfile(record);
    model->m_bReset = 1;
  }
  if (models.mouse()) s.store().ResetKey2(record);
}

const char* const kUsage =
    "profile add NAME | rename OLD NEW | delete NAME [--no] | select NAME | reset [NAME] [--no]";

int RunProfile(Invocation& inv) {
  std::vector<std::string>& args = inv.args;
  CliAnswers answers = TakeAnswerOptions(args);
  if (args.empty()) {
    *inv.err << "nimbrelctl: usage: " << kUsage << "\n";
    return 2;
  }
  const std::string op = AsciiLower(args[0]);
  if (op == "export" || op == "import") return RunProfileExchange(inv, std::move(answers));
  const std::size_t want = op == "rename" ? 3 : op == "reset" ? (args.size() == 1 ? 1 : 2) : 2;
  if ((op != "add" && op != "rename" && op != "delete" && op != "select" && op != "reset") || args.size() != want) {
    *inv.err << "nimbrelctl: usage: " << kUsage << "\n";
    return 2;
  }
  // The name on the line answers the name pop-up; a command line that asks
  // to delete or reset is its own confirmation unless --no is given.
  if (op == "add") answers.text = args[1];
  if (op == "rename") answers.text = args[2];
  if (!answers.yes) answers.yes = true;

  ProfileSession s(inv, answers);
  if (!s.ok()) return 1;
  CProList& store = s.store();
  std::ostream& out = *inv.out;

  if (op == "add") {
    const ProfileOpResult r = AddProfileByUser(store, s.prompts(), s.texts());
    // A failed save is tried once more to say exactly which file failed;
    // the profile counts as added only once pro.dct holds it.
    const int rc = r == ProfileOpResult::kSaveFailed ? s.Save() : ResultCode(r);
    if (r == ProfileOpResult::kDone || (r == ProfileOpResult::kSaveFailed && s.StoreWritten())) {
      out << "Added \"" << store.Current()->Name() << "\" (" << ProfileIdText(store.Current()->id)
          << "), now the current profile\n";
    }
    return rc;
  }

  ProfileRecord* target = args.size() > 1 ? s.FindByName(args[1]) : store.Current();
  if (!target) return 1;

  if (op == "rename") {
    const std::string old_name = target->Name();
    const ProfileOpResult r = RenameProfileByUser(store, s.prompts(), s.texts(), target);
    if (r != ProfileOpResult::kDone) return ResultCode(r);
    out << "Renamed \"" << old_name << "\" to \"" << target->Name() << "\"\n";
    return s.Save();
  }
  if (op == "delete") {
    const std::string name = target->Name();
    const ProfileOpResult r = DeleteProfileByUser(store, s.prompts(), s.texts(), target);
    const int rc = r == ProfileOpResult::kSaveFailed ? s.Save() : ResultCode(r);
    if (r == ProfileOpResult::kDone || (r == ProfileOpResult::kSaveFailed && s.StoreWritten())) {
      out << "Deleted \"" << name << "\"; current profile: \"" << store.Current()->Name() << "\"\n";
    }
    if (r == ProfileOpResult::kCancelled) *inv.err << "nimbrelctl: not deleted\n";
    return rc;
  }
  if (op == "select") {
    SelectProfileByUser(store, target->id);
    out << "Current profile: \"" << store.Current()->Name() << "\" (" << ProfileIdText(store.Current()->id) << ")\n";
    return s.Save();
  }
  // reset
  if (!s.prompts().AskYesNo(s.texts().Text("tc_msg7"))) {
    *inv.err << "nimbrelctl: not reset\n";
    return 1;
  }
  ResetProfile(s, *target);
  out << "Reset \"" << target->Name() << "\" to the defaults of";
  const DeviceModels& models = s.models();
  bool any = false;
  for (const DeviceFamily& family : DeviceFamilies()) {
    if (!models.Get(family.role)) continue;
    out << (any ? ", the " : " the ") << family.name;
    any = true;
  }
  if (!any) out << " no device";
  out << "\n";
  return s.Save();
}

}  // namespace

NIMBREL_COMMAND("profiles", "profiles  the profiles of the store, the current one marked", RunProfiles);
NIMBREL_COMMAND("profile",
                "profile add NAME | rename OLD NEW | delete NAME [--no] | select NAME | reset [NAME] [--no] | "
                "export NAME FILE [--force] | import FILE [--yes|--no]  change the profiles",
                RunProfile);

}  // namespace nimbrel::cli
