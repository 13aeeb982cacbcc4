// The names users type for macros, bullets and groups. Beyond the editors'
// character rule (EditorName), a name must be a safe file name as it stands
// (no leading dot, no control characters, nothing the folder scans skip or a
// file system refuses), and may not name a sibling in the tree, nor a file or
// folder that already exists in the target folder without being in the tree
// (it would be overwritten or merged).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/macro_record.h"
#include "model/macro_tree.h"

namespace nimbrel {

class CTreeCtrlEx;

struct NameCheck {
  std::optional<std::string> name;  // the name to use
  std::string refusal;              // else the text to show ("Invalid name." or tc_macro_msg8's text)
};

// typed: what the user typed; parent: the target group (kTreeTop for the top
// level); folder: the target group's folder on disk; exists_text: the text
// of tc_macro_msg8. ignore: a node the check skips (the one being renamed).
NameCheck CheckTypedName(std::string_view typed, const CTreeCtrlEx& tree, TreeNode parent,
                         const std::filesystem::path& folder, MacroKind kind, bool is_group,
                         const std::string& exists_text, TreeNode ignore = kTreeTop);

// Whether parent holds a child named name (ASCII case ignored).
bool SiblingNamed(const CTreeCtrlEx& tree, TreeNode parent, std::string_view name, TreeNode ignore = kTreeTop);

}  // namespace nimbrel
