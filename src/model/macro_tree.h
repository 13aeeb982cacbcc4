// The macro tree as the model sees it: the GUI's macro tree control (and the
// command line's in-memory tree) implement this so that folder scans can fill
// it and file paths can be built from its nodes. A node is an opaque handle;
// kTreeTop stands for the top level.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nimbrel {

using TreeNode = std::uintptr_t;
inline constexpr TreeNode kTreeTop = 0;

// Groups nest at most this many levels below the top (a top-level group is
// level 1). Scans, copies and deletes stop there too.
inline constexpr int kMaxGroupDepth = 5;

class MacroTree {
 public:
  virtual ~MacroTree() = default;

  // Adds a node as the last child of parent (kTreeTop or a group). image is
  // the group's picture file (it may not exist); value is the record id of a
  // macro node. Returns kTreeTop when refused: the parent is not a group, or
  // a group would nest deeper than kMaxGroupDepth.
  virtual TreeNode InsertNode(TreeNode parent, bool is_group, const std::filesystem::path& image,
                              std::string_view text, std::uint32_t value) = 0;

  virtual bool Contains(TreeNode node) const = 0;
  // kTreeTop for a top-level node.
  virtual TreeNode Parent(TreeNode node) const = 0;
  virtual bool IsGroup(TreeNode node) const = 0;
  virtual std::string Text(TreeNode node) const = 0;
  virtual std::uint32_t Value(TreeNode node) const = 0;
};

}  // namespace nimbrel
