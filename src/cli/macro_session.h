// What the macro and bullet commands share: the settings from cfg.ini, the
// per-user data folder, the language texts and the macro library loaded as
// at start-up, plus a tree of the folder being worked on.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/nimbrel_app.h"
#include "base/file_lock.h"
#include "cli/app_session.h"
#include "cli/cli.h"
#include "cli/cli_prompts.h"
#include "descriptions/global_settings.h"
#include "descriptions/text_table.h"
#include "model/macro_library.h"
#include "model/simple_macro_tree.h"

namespace nimbrel::cli {

struct MacroSession {
  std::unique_ptr<AppSession> session;  // the start-up that was run
  FileLock lock;                        // the store lock, held while the command runs
  GlobalSettings settings;
  std::filesystem::path product_dir;
  std::filesystem::path user_dir;
  TextTable texts;
  MacroLibrary library;

  // The language text, or the English fallback when the table has none.
  std::string Text(std::string_view id, std::string_view fallback) const;
  // The folder of the kind scanned into a tree, as the editors see it.
  SimpleMacroTree Tree(MacroKind kind) const;
};

// Runs the program's start-up (settings, texts, the per-user data folder)
// without the single-instance lock, takes the store lock (held until the
// session ends) and loads the macro library. Prints why
// and returns nothing when that is impossible. prompts must outlive the
// session.
std::optional<MacroSession> OpenMacroSession(const Invocation& inv, UserPrompts& prompts);

}  // namespace nimbrel::cli

namespace nimbrel::cli {

// The pieces of the macro and bullet commands that work for both kinds.
// Each returns the exit code (0 done, 1 refused or failed).
int ListMacroTree(MacroSession& s, MacroKind kind, const Invocation& inv);
int ShowMacro(MacroSession& s, MacroKind kind, const std::string& name, const Invocation& inv);
int DeleteMacro(MacroSession& s, MacroKind kind, const std::string& name, const Invocation& inv,
                UserPrompts& prompts);

// Where a new record goes: its group node (created in the tree when
// missing) and its checked name. Prints the refusal and returns nothing.
struct NewPlace {
  TreeNode group = kTreeTop;
  std::string name;
};
std::optional<NewPlace> PlaceNewRecord(MacroSession& s, MacroKind kind, SimpleMacroTree& tree,
                                       const std::string& path, UserPrompts& prompts);
// Adds the record to its list and writes it through the flush; 0 or 1.
int StoreNewRecord(MacroSession& s, MacroKind kind, SimpleMacroTree& tree, const NewPlace& place,
                   const StMacro& record, const Invocation& inv, UserPrompts& prompts);

}  // namespace nimbrel::cli
