// An in-memory macro tree: what the command line lists and what tests scan
// into. Nodes are numbered from 1 in insertion order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/macro_tree.h"

namespace nimbrel {

class SimpleMacroTree final : public MacroTree {
 public:
  TreeNode InsertNode(TreeNode parent, bool is_group, const std::filesystem::path& image, std::string_view text,
                      std::uint32_t value) override;
  bool Contains(TreeNode node) const override;
  TreeNode Parent(TreeNode node) const override;
  bool IsGroup(TreeNode node) const override;
  std::string Text(TreeNode node) const override;
  std::uint32_t Value(TreeNode node) const override;

  std::filesystem::path Image(TreeNode node) const;
  std::vector<TreeNode> Children(TreeNode node) const;
  // 0 for kTreeTop, 1 for a top-level node, ...
  int Depth(TreeNode node) const;
  std::size_t Size() const { return nodes_.size(); }
  // Calls fn for every node under node, depth first in order.
  void Walk(TreeNode node, const std::function<void(TreeNode, int depth)>& fn) const;
  // Finds a node by "group/sub/name" (each part compared without regard to
  // ASCII case); nothing when absent.
  std::optional<TreeNode> FindPath(std::string_view path) const;

 private:
  struct Node {
    TreeNode parent;
    bool group;
    std::filesystem::path image;
    std::string text;
    std::uint32_t value;
  };
  std::vector<Node> nodes_;
};

}  // namespace nimbrel
