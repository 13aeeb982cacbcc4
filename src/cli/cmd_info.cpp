// nimbrelctl info: runs the start-up on the product data and shows what it
// found: folders, title, version label, device families, skin and language
// lists, derived limits, every message of the load, and (with --json) every
// setting and text.
#include <ostream>
#include <variant>

#include "app/nimbrel_app.h"
#include "base/log.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "cli/json_writer.h"
#include "descriptions/settings_loader.h"
#include "devices/device_families.h"
#include "platform/app_platform.h"

namespace nimbrel::cli {

namespace {

// Pairs a limit's printed name with a pointer to its DerivedLimits member, so kLimits can drive
// the text and the JSON output alike.
struct LimitField {
  const char* name;
  int DerivedLimits::*field;
};

// The six limits are listed in this order in both outputs. A limit added here appears in both with
// no further change.
constexpr LimitField kLimits[] = {
    {"nMacroMinDelay", &DerivedLimits::nMacroMinDelay},   {"nMacroMaxDelay", &DerivedLimits::nMacroMaxDelay},
    {"nMacroMaxEvents", &DerivedLimits::nMacroMaxEvents}, {"nMacroBufferSize", &DerivedLimits::nMacroBufferSize},
    {"nMacroMaxLoop", &DerivedLimits::nMacroMaxLoop},     {"nMaxAssignedMacros", &DerivedLimits::nMaxAssignedMacros},
};

// Keeps, in the order DeviceFamilies() lists them, the families whose Configured(g) is true; the
// pointers point into that list.
std::vector<const DeviceFamily*> ConfiguredFamilies(const GlobalSettings& g) {
  std::vector<const DeviceFamily*> out;
  for (const DeviceFamily& family : DeviceFamilies())
    if (family.Configured(g)) out.push_back(&family);
  return out;
}

// key.field holds a pointer to a GlobalSettings member. The visitor picks the JSON form from that
// member's type: a Point is written as [x, y], a Rect as [left, top, right, bottom], a string as a
// string and a Colour as an unsigned number. Every other member type is written through Int.
void WriteOptKey(JsonWriter& w, const GlobalSettings& g, const OptKey& key) {
  w.Key(key.name);
  std::visit(
      [&](auto member) {
        const auto& v = g.*member;
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Point>) {
          w.BeginArray().Int(v.x).Int(v.y).EndArray();
        } else if constexpr (std::is_same_v<T, Rect>) {
          w.BeginArray().Int(v.left).Int(v.top).Int(v.right).Int(v.bottom).EndArray();
        } else if constexpr (std::is_same_v<T, std::string>) {
          w.String(v);
        } else if constexpr (std::is_same_v<T, Colour>) {
          w.Uint(v);
        } else {
          w.Int(v);
        }
      },
      key.field);
}

void WriteList(JsonWriter& w, const char* key, const std::vector<ListEntry>& list) {
  w.Key(key).BeginArray();
  for (const auto& e : list) w.BeginObject().Field("name", e.name).Field("folder", e.folder).EndObject();
  w.EndArray();
}

// Writes one JSON object: the folders, the log path, the title and the version label, the device
// families, and every OptKeys setting under its own name. These are followed by the skin and
// language lists with their indices, the limits, the load messages and every text id from
// TextTable::Ids().
void WriteJson(std::ostream& out, const CNimbrelApp& app, const std::vector<CliMessage>& messages) {
  const GlobalSettings& g = app.gVar();
  JsonWriter w(out);
  w.BeginObject();
  w.Field("exeDir", app.szExeDir().string());
  w.Field("dataDir", app.szDataDir().string());
  w.Field("logFile", LogPath().string());
  w.Field("title", app.pszTitle());
  w.Field("versionLabel", app.szVersionLabel());
  w.Key("devices").BeginArray();
  for (const DeviceFamily* family : ConfiguredFamilies(g)) w.String(family->name);
  w.EndArray();
  for (const OptKey& key : OptKeys()) WriteOptKey(w, g, key);
  // HideDrvOpt and PlaySound are written separately, after the OptKeys loop.
  w.Field("HideDrvOpt", g.nHideDrvOpt);
  w.Field("PlaySound", g.nPlaySound);
  WriteList(w, "skins", g.skins);
  WriteList(w, "languages", g.languages);
  w.Field("skinIndex", g.nSkinsIndex);
  w.Field("langIndex", g.nLangIndex);
  w.Field("skinDir", app.GetSkinDir().string());
  w.Field("textFile", app.text_path().string());
  w.Field("instanceName", app.instance_name());
  w.Key("limits").BeginObject();
  for (const auto& l : kLimits) w.Field(l.name, g.limits.*l.field);
  w.EndObject();
  w.Key("messages").BeginArray();
  for (const auto& m : messages) w.BeginObject().Field("title", m.title).Field("text", m.text).EndObject();
  w.EndArray();
  w.Key("texts").BeginObject();
  for (const auto& id : TextTable::Ids()) w.Field(id, app.texts().Text(id));
  w.EndObject();
  w.EndObject();
}

// Prints "Label: 0 name (folder), 1 name (folder)" and marks the entry at index used with " *".
// When the list is not empty and stored differs from used, a note follows. For example, stored 5
// on a two-entry list that used 0 marks entry 0 and prints the note.
void WriteListText(std::ostream& out, const char* label, const std::vector<ListEntry>& list, int stored, int used) {
  out << label << ":";
  if (list.empty()) out << " (none)";
  for (std::size_t i = 0; i < list.size(); ++i) {
    out << (i ? ", " : " ") << i << " " << list[i].name << " (" << list[i].folder << ")";
    if (static_cast<int>(i) == used) out << " *";
  }
  out << "\n";
  if (!list.empty() && stored != used) out << "  stored index " << stored << " is out of range; entry 0 is used\n";
}

void WriteText(std::ostream& out, const CNimbrelApp& app, const std::vector<CliMessage>& messages) {
  const GlobalSettings& g = app.gVar();
  // The note after the log path is left out only when Debug is 2.
  out << "Product data folder: " << app.szExeDir().string() << "\n"
      << "Per-user data folder: " << app.szDataDir().string() << "\n"
      << "Log file: " << LogPath().string() << (g.nDebug == 2 ? "" : " (written only with Debug=2)") << "\n"
      << "Title: " << app.pszTitle() << "\n"
      << "Version label: " << app.szVersionLabel() << "\n"
      << "Devices:";
  const auto families = ConfiguredFamilies(g);
  if (families.empty()) out << " (none)";
  // Each family shows its firmware setting, read from the settings through the member pointer
  // family->firmware.
  for (const DeviceFamily* family : families)
    out << " " << family->name << " (" << family->firmware_key << "=" << g.*family->firmware << ")";
  out << "\n";
  WriteListText(out, "Skins", g.skins, g.nSkinsIndex, g.UsedSkinIndex());
  WriteListText(out, "Languages", g.languages, g.nLangIndex, g.UsedLangIndex());
  out << "Skin folder: " << app.GetSkinDir().string() << "\n"
      << "Text file: " << app.text_path().string() << "\n"
      << "Instance: " << app.instance_name() << "\n"
      << "Limits:";
  for (const auto& l : kLimits) out << " " << l.name << "=" << g.limits.*l.field;
  out << "\nMessages:";
  if (messages.empty()) out << " (none)";
  out << "\n";
  // ": " follows the title only when the title is not empty, so an untitled message prints as its
  // text alone.
  for (const auto& m : messages) out << "  " << (m.title.empty() ? "" : m.title + ": ") << m.text << "\n";
}

// Any argument ends the command with exit code 2, and a session that fails to open ends it with 1.
// The messages that CliPrompts collects while the session opens go to either writer.
int RunInfo(Invocation& inv) {
  if (!inv.args.empty()) {
    *inv.err << "nimbrelctl: info takes no arguments\n";
    return 2;
  }
  CliPrompts prompts(*inv.err);
  const auto session = AppSession::Open(inv, prompts);
  if (!session) return 1;
  if (inv.options.json) {
    WriteJson(*inv.out, session->app(), prompts.messages());
  } else {
    WriteText(*inv.out, session->app(), prompts.messages());
  }
  return 0;
}

}  // namespace

NIMBREL_COMMAND("info", "info    folders, title, devices, skins, languages, limits and load messages", RunInfo);

}  // namespace nimbrel::cli
