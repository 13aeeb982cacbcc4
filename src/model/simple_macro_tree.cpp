/*
 * Holds a tree of macro nodes in one flat vector, where a node's number is its position plus one
 * and each node records only its parent. Children, Depth, Walk and FindPath all work from those
 * parent links by scanning the vector or following parents upward, so they cost time in proportion
 * to the node count. Nodes are only ever appended, so a node's number stays the same.
 */
#include "model/simple_macro_tree.h"

#include "base/utf.h"

namespace nimbrel {

// Returns the new node's number, or kTreeTop when the insert is refused. Nothing is stored when it
// is refused.
TreeNode SimpleMacroTree::InsertNode(TreeNode parent, bool is_group, const std::filesystem::path& image,
                                     std::string_view text, std::uint32_t value) {
  // A node may hang only under the top or under an existing group. Under a plain node, or under a
  // number that was never returned, the insert is refused.
  if (parent != kTreeTop && (!Contains(parent) || !IsGroup(parent))) return kTreeTop;
  // Only groups are limited in depth. A group under a parent of depth d would have depth d + 1, so
  // a plain node can still sit under the deepest allowed group.
  if (is_group && Depth(parent) + 1 > kMaxGroupDepth) return kTreeTop;
  nodes_.push_back(Node{parent, is_group, image, std::string(text), value});
  // The size after the push is the new node's 1-based number: the first insert returns 1.
  return nodes_.size();
}

bool SimpleMacroTree::Contains(TreeNode node) const { return node >= 1 && node <= nodes_.size(); }

TreeNode SimpleMacroTree::Parent(TreeNode node) const { return Contains(node) ? nodes_[node - 1].parent : kTreeTop; }

bool SimpleMacroTree::IsGroup(TreeNode node) const { return Contains(node) && nodes_[node - 1].group; }

std::string SimpleMacroTree::Text(TreeNode node) const { return Contains(node) ? nodes_[node - 1].text : ""; }

std::uint32_t SimpleMacroTree::Value(TreeNode node) const { return Contains(node) ? nodes_[node - 1].value : 0; }

std::filesystem::path SimpleMacroTree::Image(TreeNode node) const {
  return Contains(node) ? nodes_[node - 1].image : std::filesystem::path();
}

// Scans the whole vector, so the children come in insertion order.
std::vector<TreeNode> SimpleMacroTree::Children(TreeNode node) const {
  std::vector<TreeNode> out;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].parent == node) out.push_back(i + 1);
  }
  return out;
}

// Counts the steps up through the parent links until it reaches a number the tree does not hold.
int SimpleMacroTree::Depth(TreeNode node) const {
  int d = 0;
  while (Contains(node)) {
    ++d;
    node = nodes_[node - 1].parent;
  }
  return d;
}

// Pre-order walk that does not report node itself. Direct children get depth 1 and their children
// get 2, because each depth is measured from node's own depth.
void SimpleMacroTree::Walk(TreeNode node, const std::function<void(TreeNode, int)>& fn) const {
  const int base = Depth(node);
  std::function<void(TreeNode)> visit = [&](TreeNode n) {
    for (TreeNode c : Children(n)) {
      // The callback runs before the recursion, so a group is reported before its contents.
      fn(c, Depth(c) - base);
      if (IsGroup(c)) visit(c);
    }
  };
  visit(node);
}

// The search starts at the top and goes down one path part at a time, matching each part against
// the current node's children.
std::optional<TreeNode> SimpleMacroTree::FindPath(std::string_view path) const {
  TreeNode at = kTreeTop;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // The part that was cut off is dropped from path, including its slash. A path with no slash
    // leaves nothing for the next round.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts are skipped, so "a//b/" finds the same node as "a/b".
    if (part.empty()) continue;
    bool found = false;
    for (TreeNode c : Children(at)) {
      // When two children have the same text, the earlier one wins.
      if (EqualsNoCase(Text(c), part)) {
        at = c;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  // An empty path, or one made only of slashes, never moves off the top and so finds nothing.
  if (at == kTreeTop) return std::nullopt;
  return at;
}

}  // namespace nimbrel
