#include "ui/keys/macro_names.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "model/macro_files.h"
#include "ui/keys/tree_ctrl_ex.h"

namespace nimbrel {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

bool SiblingNamed(const CTreeCtrlEx& tree, TreeNode parent, std::string_view name, TreeNode ignore) {
  for (TreeNode c : tree.Children(parent))
    if (c != ignore && SameName(tree.Text(c), name)) return true;
  return false;
}

NameCheck CheckTypedName(std::string_view typed, const CTreeCtrlEx& tree, TreeNode parent,
                         const std::filesystem::path& folder, MacroKind kind, bool is_group,
                         const std::string& exists_text, TreeNode ignore) {
  NameCheck out;
  auto name = EditorName(typed);
  // Nothing in the name may change to make it a file name (only its length
  // is cut to what the record holds).
  const auto whole = name ? SafeFileName(*name, name->size()) : std::nullopt;
  if (!name || !whole || *whole != *name) {
    out.refusal = "Invalid name.";
    return out;
  }
  const auto cut = SafeFileName(*name, kMacroNameMaxChars);
  if (!cut) {
    out.refusal = "Invalid name.";
    return out;
  }
  name = *cut;
  if (SiblingNamed(tree, parent, *name, ignore)) {
    out.refusal = exists_text;
    return out;
  }
  // A file or folder of that name the tree does not show (a record the scan
  // refused, a name differing only in case) would be overwritten or merged.
  // Renaming a node to its own name in another letter case finds its own
  // file on disk; that is no other file.
  if (ignore != kTreeTop && SameName(tree.Text(ignore), *name)) {
    out.name = *name;
    return out;
  }
  std::error_code ec;
  std::filesystem::path target;
  if (is_group) {
    target = folder / *name;
  } else if (auto file = MacroFileIn(folder, *name, kind)) {
    target = *file;
  }
  bool taken = !target.empty() && std::filesystem::exists(std::filesystem::symlink_status(target, ec));
  if (!taken && std::filesystem::is_directory(folder, ec)) {
    const std::string wanted = is_group ? *name : *name + "." + MacroExtension(kind);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (SameName(entry.path().filename().string(), wanted)) {
        taken = true;
        break;
      }
    }
  }
  if (taken) {
    out.refusal = exists_text;
    return out;
  }
  out.name = *name;
  return out;
}

}  // namespace nimbrel
