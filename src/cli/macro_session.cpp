/*
 * Runs nimbrelctl's macro and bullet commands: listing, showing, deleting, and placing and storing
 * new records. OpenMacroSession opens the app, takes the store lock, copies the settings, folders
 * and texts, and loads the macro library. Each command then rebuilds a SimpleMacroTree from the
 * folder with Tree and looks up records by id in the list for that kind. A new record needs two
 * calls on the same tree: PlaceNewRecord checks the name and finds or adds its groups, then
 * StoreNewRecord inserts the record and writes it. Failures return 1 after a prompt or an error
 * line.
 */
#include "cli/macro_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <ostream>

#include "base/log.h"
#include "base/pacer.h"
#include "base/utf.h"
#include "cli/json_writer.h"
#include "cli/macro_lines.h"
#include "cli/profile_session.h"
#include "model/macro_files.h"
#include "model/macro_guard.h"
#include "model/profile_macro_users.h"
#include "model/profile_store.h"
#include "model/time_id.h"
#include "platform/app_platform.h"

namespace nimbrel::cli {

// An id that has no text, or only empty text, gives the fallback.
std::string MacroSession::Text(std::string_view id, std::string_view fallback) const {
  const std::string& t = texts.Text(id);
  return t.empty() ? std::string(fallback) : t;
}

// The tree is built anew from the folder on each call, filtered by the settings and the current
// mouse-event mask.
SimpleMacroTree MacroSession::Tree(MacroKind kind) const {
  SimpleMacroTree tree;
  const MacroScan scan = MacroScan::Load(kind, settings, library.mouse_mask.Current());
  if (kind == MacroKind::kBullet) ScanBulletFolder(library.bullet_dir, &tree, kTreeTop, nullptr, scan);
  else ScanMacroFolder(library.macro_dir, &tree, kTreeTop, nullptr, scan);
  return tree;
}

// Every failure returns none, but only the data-folder failure writes a message here.
std::optional<MacroSession> OpenMacroSession(const Invocation& inv, UserPrompts& prompts) {
  MacroSession s;
  s.session = AppSession::Open(inv, prompts);
  if (!s.session) return std::nullopt;
  CNimbrelApp* app = &s.session->app();
  if (app->szDataDir().empty()) {
    *inv.err << "nimbrelctl: the per-user data folder cannot be used\n";
    return std::nullopt;
  }
  // The lock is taken before the settings and the library are read, and it is kept in the session.
  s.lock = LockStoresForCommand(inv, app->szDataDir());
  if (!s.lock.Held()) return std::nullopt;
  s.settings = app->gVar();
  s.product_dir = app->szExeDir();
  s.user_dir = app->szDataDir();
  s.texts = app->texts();
  // The command line lists and edits macros as the macro editor does, so the
  // editor's mouse-event mask is in force from the start.
  s.library.mouse_mask.EditorOpened(s.settings.nMacroHasMsKey);
  LoadMacroLibrary(s.library, s.settings, s.user_dir, s.product_dir);
  return s;
}

}  // namespace nimbrel::cli


namespace nimbrel::cli {

namespace {

const char* KindWord(MacroKind kind) { return kind == MacroKind::kBullet ? "bullet" : "macro"; }

// Groups become objects with a children array; a record gets its events and protected fields only
// when the list holds the node's id.
void JsonTree(JsonWriter& w, const SimpleMacroTree& tree, TreeNode node, const MacroList& list, MacroKind kind) {
  w.BeginArray();
  for (TreeNode c : tree.Children(node)) {
    w.BeginObject();
    if (tree.IsGroup(c)) {
      w.Field("type", "group").Field("name", tree.Text(c));
      w.Key("children");
      JsonTree(w, tree, c, list, kind);
    } else {
      const StMacro* r = list.FindMacro(tree.Value(c));
      w.Field("type", KindWord(kind)).Field("name", tree.Text(c)).Field("id", tree.Value(c));
      if (r) w.Field("events", CountEvents(*r, kind)).Field("protected", r->protection == kMacroProtected);
    }
    w.EndObject();
  }
  w.EndArray();
}

// A node by "group/name", or the first macro node of that name anywhere.
std::optional<TreeNode> FindNode(const SimpleMacroTree& tree, const std::string& name) {
  // An exact path wins; otherwise the first record, never a group, that the walk reaches with that
  // name, compared without case.
  if (auto n = tree.FindPath(name)) return n;
  std::optional<TreeNode> found;
  tree.Walk(kTreeTop, [&](TreeNode n, int) {
    if (!found && !tree.IsGroup(n) && EqualsNoCase(tree.Text(n), name)) found = n;
  });
  return found;
}

}  // namespace

int ListMacroTree(MacroSession& s, MacroKind kind, const Invocation& inv) {
  const SimpleMacroTree tree = s.Tree(kind);
  const MacroList& list = s.library.ListFor(kind);
  std::ostream& out = *inv.out;
  if (inv.options.json) {
    JsonWriter w(out);
    w.BeginObject();
    w.Field("folder", s.library.FolderFor(kind).string());
    w.Field("groups", s.settings.nMacroDir != 0);
    w.Key("items");
    JsonTree(w, tree, kTreeTop, list, kind);
    w.EndObject();
    return 0;
  }
  out << (kind == MacroKind::kBullet ? "Bullets" : "Macros") << " in " << s.library.FolderFor(kind).string() << "\n";
  if (tree.Size() == 0) out << "  (none)\n";
  // Each depth indents two spaces; records show their id as 0x and six hex digits, e.g. 0x0012ab.
  tree.Walk(kTreeTop, [&](TreeNode n, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (tree.IsGroup(n)) {
      out << "[" << tree.Text(n) << "]\n";
      return;
    }
    char id[16];
    std::snprintf(id, sizeof id, "0x%06x", static_cast<unsigned>(tree.Value(n)));
    out << tree.Text(n) << "  id=" << id;
    if (const StMacro* r = list.FindMacro(tree.Value(n))) {
      out << "  events=" << CountEvents(*r, kind);
      if (r->protection == kMacroProtected) out << "  protected";
    }
    out << "\n";
  });
  return 0;
}

int ShowMacro(MacroSession& s, MacroKind kind, const std::string& name, const Invocation& inv) {
  const SimpleMacroTree tree = s.Tree(kind);
  const auto node = FindNode(tree, name);
  // A name that reaches only a group, or an id that the list lacks, gives the same error.
  const StMacro* r = node && !tree.IsGroup(*node) ? s.library.ListFor(kind).FindMacro(tree.Value(*node)) : nullptr;
  if (!r) {
    *inv.err << "nimbrelctl: no " << KindWord(kind) << " named " << name << "\n";
    return 1;
  }
  // A protected record shows one text line in place of its events, but its event count is still
  // printed.
  const bool hidden = r->protection == kMacroProtected;
  const std::vector<std::string> lines =
      hidden ? std::vector<std::string>{s.Text("tc_macro_msg34", "(protected)")}
             : (kind == MacroKind::kBullet ? FormatBulletLines(*r) : FormatMacroLines(*r));
  const auto path = TreeItemToFilePath(tree, *node, s.library.FolderFor(kind), kind);
  std::ostream& out = *inv.out;
  if (inv.options.json) {
    JsonWriter w(out);
    w.BeginObject();
    w.Field("name", r->Name()).Field("id", r->MacroID.get()).Field("file", path ? path->string() : "");
    w.Field("loop_mode", r->loop_mode.get()).Field("repeat_count", static_cast<unsigned>(r->repeat_count.get()));
    // The one auto_delay field is labelled fire_code for bullets.
    w.Field(kind == MacroKind::kBullet ? "fire_code" : "auto_delay", r->auto_delay.get());
    w.Field("mid", static_cast<unsigned>(r->Mid)).Field("protected", hidden);
    w.Field("event_count", CountEvents(*r, kind));
    w.Key("events").BeginArray();
    for (const auto& l : lines) w.String(l);
    w.EndArray();
    w.EndObject();
    return 0;
  }
  char id[16];
  std::snprintf(id, sizeof id, "0x%06x", static_cast<unsigned>(r->MacroID.get()));
  out << "name: " << r->Name() << "\nid: " << id << "\nfile: " << (path ? path->string() : "") << "\n";
  out << "loop mode: " << r->loop_mode.get() << "\nrepeat count: " << r->repeat_count.get() << "\n";
  out << (kind == MacroKind::kBullet ? "fire code: " : "auto delay: ") << r->auto_delay.get() << "\n";
  out << "mid: " << static_cast<unsigned>(r->Mid) << "\nprotected: " << (hidden ? "yes" : "no") << "\n";
  out << "events: " << CountEvents(*r, kind) << "\n";
  for (const auto& l : lines) out << "  " << l << "\n";
  return 0;
}

int DeleteMacro(MacroSession& s, MacroKind kind, const std::string& name, const Invocation& inv,
                UserPrompts& prompts) {
  const SimpleMacroTree tree = s.Tree(kind);
  const auto node = FindNode(tree, name);
  if (!node) {
    *inv.err << "nimbrelctl: no " << KindWord(kind) << " or group named " << name << "\n";
    return 1;
  }
  auto path = TreeItemToFilePath(tree, *node, s.library.FolderFor(kind), kind);
  // A path outside the kind's folder counts as no path, so nothing outside that folder is deleted.
  if (path && !PathStaysInside(s.library.FolderFor(kind), *path)) path.reset();
  if (!path) {
    prompts.ShowMessage("Get file path failed.");
    return 1;
  }
  // A key of the current profile may hold the record: the store is read as
  // the program reads it at start.
  RealPacer pacer;
  LocalClock clock;
  TimeIdMaker profile_ids(pacer, clock);
  CProList store(s.settings, {s.product_dir, s.user_dir}, profile_ids);
  store.LoadProStore();
  const ProfileRecord* current = store.FindProfileById(store.ReadCurId());
  // When the stored current id matches no profile, the first profile is used; with no profiles,
  // users stays null.
  if (current == nullptr) current = store.GetFirstProfile();
  std::optional<ProfileMacroUsers> profile_users;
  if (current != nullptr) profile_users.emplace(*current);
  const MacroUsers* users = profile_users ? &*profile_users : nullptr;
  const std::string in_use = s.Text("tc_macro_msg18", "This macro is assigned to a key and cannot be deleted.");
  std::vector<std::uint32_t> ids;
  // For a group, every record below it is checked, and one refusal ends the command before any
  // file is removed.
  if (tree.IsGroup(*node)) {
    tree.Walk(*node, [&](TreeNode n, int) {
      if (!tree.IsGroup(n)) ids.push_back(tree.Value(n));
    });
  } else {
    ids.push_back(tree.Value(*node));
  }
  for (std::uint32_t id : ids) {
    const bool ok = kind == MacroKind::kBullet ? MayDeleteBullet(id, s.settings, users, prompts, in_use)
                                               : MayDeleteMacro(id, s.settings, users, prompts, in_use);
    if (!ok) return 1;
  }
  char text[64];
  if (tree.IsGroup(*node)) {
    const DeleteResult r = DeleteMacroFolder(*path);
    if (!r.ok()) {
      std::snprintf(text, sizeof text,
                    r.what == DeleteResult::kFileFailed ? "Delete File failed, err = %d." : "Remove Directory failed, err = %d.",
                    r.err);
      prompts.ShowMessage(text);
      return 1;
    }
  } else if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
    const int err = errno;
    g_pfnLog("DeleteFile %s, err=%d", path->c_str(), err);
    std::snprintf(text, sizeof text, "Delete File failed, err = %d.", err);
    prompts.ShowMessage(text);
    return 1;
  }
  // The records leave the in-memory list only after their files are removed.
  for (std::uint32_t id : ids) s.library.ListFor(kind).RemoveMacro(id);
  *inv.out << "deleted " << path->string() << "\n";
  return 0;
}

std::optional<NewPlace> PlaceNewRecord(MacroSession& s, MacroKind kind, SimpleMacroTree& tree,
                                       const std::string& path, UserPrompts& prompts) {
  // A full list is refused before the name is looked at.
  if (s.library.ListFor(kind).Full()) {
    prompts.ShowMessage(kind == MacroKind::kBullet ? "The number of bullet is up to the maximum"
                                                   : "The number of macro is up to the maximum");
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Splitting on "/": "a/b" gives a and b, a trailing slash gives an empty last part, and text
  // without a slash gives one part.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (const std::string& part : parts) {
    if (IsBlank(part)) {
      prompts.ShowMessage("A name needs a character other than blanks.");
      return std::nullopt;
    }
    if (HasControlCharacters(part)) {
      prompts.ShowMessage("A name cannot hold control characters.");
      return std::nullopt;
    }
  }
  if (parts.size() > 1 && s.settings.nMacroDir == 0) {
    prompts.ShowMessage("Groups are off (MacroDir=0): give the name without a group.");
    return std::nullopt;
  }
  // The part count minus one is the number of groups, which may not exceed kMaxGroupDepth.
  if (static_cast<int>(parts.size()) - 1 > kMaxGroupDepth) {
    prompts.ShowMessage("Invalid name.");
    return std::nullopt;
  }
  NewPlace place;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Group names keep their dots; the record name loses its "extension",
    // as the editor's name rule says.
    const auto checked = last ? EditorName(parts[i]) : EditorName(parts[i] + ".");
    const auto safe = checked ? SafeFileName(*checked) : std::nullopt;
    // SafeFileName must leave the checked name unchanged; a name it would alter is refused rather
    // than renamed.
    if (!checked || !safe || *safe != *checked) {
      prompts.ShowMessage("Invalid name.");
      return std::nullopt;
    }
    std::optional<TreeNode> sibling;
    // Siblings match without case, so a record and a group cannot share one name in the same
    // group.
    for (TreeNode c : tree.Children(place.group)) {
      if (EqualsNoCase(tree.Text(c), *checked)) sibling = c;
    }
    if (last) {
      if (sibling) {
        prompts.ShowMessage(s.Text("tc_macro_msg8", "The name already exists."));
        return std::nullopt;
      }
      place.name = *checked;
    } else if (sibling && tree.IsGroup(*sibling)) {
      place.group = *sibling;
    } else if (sibling) {
      prompts.ShowMessage(s.Text("tc_macro_msg8", "The name already exists."));
      return std::nullopt;
    } else {
      const std::filesystem::path image;
      place.group = tree.InsertNode(place.group, true, image, *checked, 0);
      // InsertNode returning the top node counts as a failure.
      if (place.group == kTreeTop) {
        prompts.ShowMessage("Invalid name.");
        return std::nullopt;
      }
    }
  }
  return place;
}

int StoreNewRecord(MacroSession& s, MacroKind kind, SimpleMacroTree& tree, const NewPlace& place,
                   const StMacro& record, const Invocation& inv, UserPrompts& prompts) {
  MacroList& list = s.library.ListFor(kind);
  const std::filesystem::path& folder = s.library.FolderFor(kind);
  // The node goes in first so the file path can be derived from its place; it remains in the tree
  // if a later step fails.
  const TreeNode node = tree.InsertNode(place.group, false, {}, place.name, record.MacroID.get());
  // A file of that name that the list does not show (one the scan could not
  // read) is not overwritten either.
  if (const auto target = TreeItemToFilePath(tree, node, folder, kind)) {
    std::error_code ec;
    // symlink_status makes any link, even a dangling one, count as existing; if the status cannot
    // be read, exists is false and the check passes.
    if (std::filesystem::exists(std::filesystem::symlink_status(*target, ec))) {
      prompts.ShowMessage(s.Text("tc_macro_msg8", "The name already exists."));
      *inv.err << "nimbrelctl: " << target->string() << " exists already\n";
      return 1;
    }
  }
  StMacro* stored = list.AddMacro(record);
  if (!stored) return 1;
  stored->flags = stored->flags.get() | kMacroChangeBits;
  const bool ok = kind == MacroKind::kBullet ? Flush_Dirty_Macro_MCB(tree, node, list, folder)
                                             : Flush_Dirty_Macro(tree, node, list, folder);
  if (!ok) {
    // If the save fails, the record is taken back out of the list.
    list.RemoveMacro(record.MacroID.get());
    prompts.ShowMessage("Save failed.");
    return 1;
  }
  char id[16];
  std::snprintf(id, sizeof id, "0x%06x", static_cast<unsigned>(record.MacroID.get()));
  *inv.out << "created " << TreeItemToFilePath(tree, node, folder, kind)->string() << "  id=" << id << "\n";
  return 0;
}

}  // namespace nimbrel::cli
