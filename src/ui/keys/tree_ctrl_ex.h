// The skinned tree of the key and macro pages: macro and bullet trees with
// their groups, the flat event lists of the editors, the pickers' macro
// trees. The control keeps one record per node, draws the nodes itself on the
// background its owner gives it, and reports clicks to its parent as private
// messages (wParam = the control id, lParam = the node or 0). It is also the
// model's MacroTree, so folder scans fill it directly.
//
// Only rows in view are drawn, so a tree of thousands of macros paints as
// fast as a short one.
#pragma once

#include <QImage>
#include <QScrollBar>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "descriptions/global_settings.h"
#include "model/macro_tree.h"
#include "ui/controls/ui_message.h"

namespace nimbrel {

namespace msg {
inline constexpr std::uint32_t kTreeDblClick = 1425;   // 0x591, the node also expands or collapses
inline constexpr std::uint32_t kTreeRClick = 1426;     // 0x592, on a node or on empty space
inline constexpr std::uint32_t kTreeSelect = 1428;     // 0x594, selection by left click
inline constexpr std::uint32_t kTreeDeleteKey = 1429;  // 0x595, Delete released; lParam 0
}  // namespace msg

inline constexpr int kTreeItem = 1;
inline constexpr int kTreeGroup = 2;

class CTreeCtrlEx : public MessageWidget, public MacroTree {
 public:
  struct NodeRecord {
    QImage image;       // none when the file could not be loaded
    QImage image_over;  // picture trees: the selected look
    std::uint32_t value = 0;  // macro or bullet id; event value of an event line
    int kind = 0;             // event-line kind in the editors
    int type = kTreeItem;     // kTreeItem or kTreeGroup
    std::uint32_t extra = 0;
    bool expanded = false;
  };
  // Called for each child by ForEachChild; returning true stops the walk.
  using ChildFn = std::function<bool(TreeNode node, const NodeRecord& rec, const std::string& text)>;
  enum class ExpandOp { kCollapse, kExpand, kToggle };

  CTreeCtrlEx(QWidget* parent, int ctrl_id);
  ~CTreeCtrlEx() override;

  int CtrlId() const { return ctrl_id_; }

  // Adds a node as the last child of parent (kTreeTop or a group). Refused
  // (kTreeTop) when parent is neither, or when a group would nest deeper than
  // kMaxGroupDepth. An image that cannot be loaded leaves the node without.
  TreeNode InsertNode(TreeNode parent, bool is_group, bool select, const std::filesystem::path& image,
                      std::string_view text, std::uint32_t value, int kind = 0, std::uint32_t extra = 0);
  // Adds an item beside node under the same parent: after it, or before it.
  TreeNode InsertAfter(TreeNode node, bool select, bool before, const QImage& image, std::string_view text,
                       std::uint32_t value, int kind);
  // The same with an image already loaded (event lines share a few images).
  TreeNode AppendItem(TreeNode parent, bool select, const QImage& image, std::string_view text, std::uint32_t value,
                      int kind);
  void DeleteNode(TreeNode node);
  void ClearAll();
  void SetNode(TreeNode node, std::string_view text, std::uint32_t value);
  void SetKind(TreeNode node, int kind);
  void Expand(TreeNode node, ExpandOp op);
  TreeNode FindTopLevelByValue(std::uint32_t value) const;
  // The first node anywhere with this value (items only); kTreeTop when none.
  TreeNode FindItemByValue(std::uint32_t value) const;
  int Depth(TreeNode node) const;  // 0 for the top, 1 for a top-level node
  bool ForEachChild(TreeNode node, const ChildFn& fn, bool recursive) const;
  std::vector<TreeNode> Children(TreeNode node) const;
  const NodeRecord* Record(TreeNode node) const;
  int Kind(TreeNode node) const;
  std::size_t Count() const { return nodes_.size(); }

  // MacroTree
  TreeNode InsertNode(TreeNode parent, bool is_group, const std::filesystem::path& image, std::string_view text,
                      std::uint32_t value) override;
  bool Contains(TreeNode node) const override;
  TreeNode Parent(TreeNode node) const override;
  bool IsGroup(TreeNode node) const override;
  std::string Text(TreeNode node) const override;
  std::uint32_t Value(TreeNode node) const override;

  TreeNode Selected() const { return selected_; }
  // Selects (kTreeTop clears), opening the groups above it and scrolling it
  // into view; sends nothing.
  void Select(TreeNode node);
  // The node shown above or below the selection (for the pages' arrow keys).
  TreeNode PrevVisible(TreeNode node) const;
  TreeNode NextVisible(TreeNode node) const;
  TreeNode NodeAt(QPoint local) const;
  QRect RowRect(TreeNode node) const;  // empty when not in view
  TreeNode Hovered() const { return hover_; }

  // Settings.
  void SetColours(Colour text, Colour selection_fill, Colour selection_text);
  void SetGroupImages(const QImage& open, const QImage& closed);
  void SetBackground(const QImage& bkg);
  void SetReportEmptyClicks(bool on) { report_empty_ = on; }
  void SetReportRepeatClicks(bool on) { report_repeat_ = on; }
  void SetTipLength(int chars) { tip_length_ = chars; }
  // Picture mode (the gun list): each node is drawn as its picture, the
  // selected one with its second picture, the hovered one highlighted.
  void SetPictureMode(bool on);
  int RowHeight() const;
  int FirstVisibleRow() const;
  void ScrollToRow(int row);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  NodeRecord* MutableRecord(TreeNode node);

 private:
  struct Node {
    TreeNode parent = kTreeTop;
    std::vector<TreeNode> children;
    std::string text;
    QString qtext;
    NodeRecord rec;
  };
  TreeNode Add(TreeNode parent, std::size_t position, bool is_group, QImage image, std::string_view text,
               std::uint32_t value, int kind, std::uint32_t extra, bool select);
  const std::vector<TreeNode>& ChildList(TreeNode node) const;
  std::vector<TreeNode>& ChildList(TreeNode node);
  void Forget(TreeNode node);
  void Dirty();
  const std::vector<std::pair<TreeNode, int>>& Rows() const;  // node, depth
  int RowOf(TreeNode node) const;
  void UpdateScroll();
  bool HitsExpander(TreeNode node, QPoint local) const;
  void Notify(std::uint32_t message, TreeNode node);

  int ctrl_id_;
  std::unordered_map<TreeNode, Node> nodes_;
  std::vector<TreeNode> top_;
  TreeNode next_handle_ = 1;
  TreeNode selected_ = kTreeTop;
  TreeNode hover_ = kTreeTop;
  mutable std::vector<std::pair<TreeNode, int>> rows_;
  mutable bool rows_dirty_ = true;
  QScrollBar* scroll_;
  QImage bkg_, open_img_, closed_img_;
  QColor text_colour_, sel_fill_, sel_text_;
  bool report_empty_ = true;
  bool report_repeat_ = false;
  bool picture_mode_ = false;
  int tip_length_ = 30;
};

// The picture variant of the tree (the gun list of the gun page).
class CTreeCtrlImageEx : public CTreeCtrlEx {
 public:
  CTreeCtrlImageEx(QWidget* parent, int ctrl_id) : CTreeCtrlEx(parent, ctrl_id) { SetPictureMode(true); }
  // Adds a picture node: normal and selected pictures from their files.
  TreeNode InsertPicture(const std::filesystem::path& normal, const std::filesystem::path& over, std::string_view text,
                         std::uint32_t value);
  // Selects the first node with this value; false when none has it.
  bool SelectByValue(std::uint32_t value);
};

}  // namespace nimbrel
