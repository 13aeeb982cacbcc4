/*
 * Implements a tree widget that draws itself and keeps every node in a map keyed by handle. Each
 * node holds its parent, its ordered child handles and a record of image, value, kind and type,
 * while the top level lives in its own list. Changes to the structure go through Dirty, which
 * marks the cached flat row list stale, fits the scroll bar and repaints. Painting, hit tests,
 * selection scrolling and arrow-key neighbours all index that row list, offset by the scroll bar's
 * value while the bar is shown. Mouse input changes selection, hover and expansion, and posts
 * notices to the parent widget.
 */
#include "ui/keys/tree_ctrl_ex.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "ui/controls/skin.h"

namespace nimbrel {

namespace {
// A row at depth d starts drawing at x = 2 + d*16, with depth 0 for the top level.
constexpr int kIndent = 16;      // per nesting level
constexpr int kTextRowHeight = 20;
// Also the least width any drawn icon takes, so that text lines up after icons of unlike width.
constexpr int kIconBox = 18;     // the expand area of a group, the image of an item
// Rows moved per wheel notch of 120 units.
constexpr int kWheelRows = 3;

// An empty path gives a null image, which the rest of the code treats as no image; otherwise the
// directory and file name are passed to LoadImageFile separately.
QImage LoadNodeImage(const std::filesystem::path& file) {
  if (file.empty()) return {};
  return LoadImageFile(file.parent_path(), file.filename().string());
}
}  // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent, int ctrl_id)
    : MessageWidget(parent), ctrl_id_(ctrl_id), scroll_(new QScrollBar(Qt::Vertical, this)) {
  QFont f(QStringLiteral("MS Shell Dlg"));
  f.setPixelSize(15);
  f.setWeight(QFont::DemiBold);
  setFont(f);
  // Tracking delivers moves with no button held, which the hover highlight and the tooltips depend
  // on.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  text_colour_ = QColor(200, 200, 200);
  sel_fill_ = QColor(67, 156, 200, 200);
  sel_text_ = QColor(255, 255, 255);
  // Stays hidden until UpdateScroll finds more rows than fit; while it is hidden, FirstVisibleRow
  // reads 0 whatever the bar's value is.
  scroll_->hide();
  // Scrolling only changes which rows are painted, so a repaint is enough.
  connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
}

CTreeCtrlEx::~CTreeCtrlEx() = default;

// ------------------------------------------------------------------ nodes

const std::vector<TreeNode>& CTreeCtrlEx::ChildList(TreeNode node) const {
  // kTreeTop is never a key of nodes_, so the top level is served from top_; for any other handle,
  // at() throws when the node is absent, so callers check Contains first.
  if (node == kTreeTop) return top_;
  return nodes_.at(node).children;
}
std::vector<TreeNode>& CTreeCtrlEx::ChildList(TreeNode node) {
  if (node == kTreeTop) return top_;
  return nodes_.at(node).children;
}

bool CTreeCtrlEx::Contains(TreeNode node) const { return nodes_.count(node) != 0; }

// Unknown handles, kTreeTop included, report kTreeTop as their parent, and that is what ends the
// upward walks in Depth and Select.
TreeNode CTreeCtrlEx::Parent(TreeNode node) const {
  auto it = nodes_.find(node);
  return it == nodes_.end() ? kTreeTop : it->second.parent;
}

bool CTreeCtrlEx::IsGroup(TreeNode node) const {
  auto it = nodes_.find(node);
  return it != nodes_.end() && it->second.rec.type == kTreeGroup;
}

std::string CTreeCtrlEx::Text(TreeNode node) const {
  auto it = nodes_.find(node);
  return it == nodes_.end() ? std::string() : it->second.text;
}

std::uint32_t CTreeCtrlEx::Value(TreeNode node) const {
  auto it = nodes_.find(node);
  // A missing node reads as value 0, and in Kind below as -1.
  return it == nodes_.end() ? 0 : it->second.rec.value;
}

int CTreeCtrlEx::Kind(TreeNode node) const {
  auto it = nodes_.find(node);
  return it == nodes_.end() ? -1 : it->second.rec.kind;
}

const CTreeCtrlEx::NodeRecord* CTreeCtrlEx::Record(TreeNode node) const {
  auto it = nodes_.find(node);
  return it == nodes_.end() ? nullptr : &it->second.rec;
}

CTreeCtrlEx::NodeRecord* CTreeCtrlEx::MutableRecord(TreeNode node) {
  auto it = nodes_.find(node);
  return it == nodes_.end() ? nullptr : &it->second.rec;
}

// Counts the steps up to the top: a top-level node gives 1 and its child gives 2; kTreeTop and
// unknown handles give 0.
int CTreeCtrlEx::Depth(TreeNode node) const {
  int depth = 0;
  while (node != kTreeTop && Contains(node)) {
    ++depth;
    node = Parent(node);
  }
  return depth;
}

std::vector<TreeNode> CTreeCtrlEx::Children(TreeNode node) const {
  // Returns a copy of the child list, so a caller may change the tree while going through the
  // result.
  if (node != kTreeTop && !Contains(node)) return {};
  return ChildList(node);
}

// The common path for every insert; position is clamped to the child count, so SIZE_MAX appends.
TreeNode CTreeCtrlEx::Add(TreeNode parent, std::size_t position, bool is_group, QImage image, std::string_view text,
                          std::uint32_t value, int kind, std::uint32_t extra, bool select) {
  // Only the top or an existing group can take children, and a refusal is reported as kTreeTop.
  if (parent != kTreeTop && !IsGroup(parent)) return kTreeTop;
  // Depth(parent)+1 is the new group's own depth: under a top-level group (depth 1) the new group
  // would be at depth 2, and it is refused if that exceeds kMaxGroupDepth.
  if (is_group && Depth(parent) + 1 > kMaxGroupDepth) return kTreeTop;
  // Handles come from a counter that starts at 1 and is reset neither by DeleteNode nor by
  // ClearAll, so a handle is never given out twice by one control.
  const TreeNode handle = next_handle_++;
  Node n;
  n.parent = parent;
  n.text = std::string(text);
  // Keeps a QString copy so that painting and tooltips do no conversion on each frame.
  n.qtext = QString::fromStdString(n.text);
  n.rec.image = std::move(image);
  n.rec.value = value;
  n.rec.kind = kind;
  n.rec.type = is_group ? kTreeGroup : kTreeItem;
  n.rec.extra = extra;
  nodes_.emplace(handle, std::move(n));
  auto& list = ChildList(parent);
  // With 3 children, position 1 inserts between the first and the second, and any position of 3 or
  // more appends.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), handle);
  // Marks the rows stale before Select below, so that RowOf finds the new node.
  Dirty();
  if (select) {
    // Opens the direct parent; Select opens any ancestors further up.
    if (parent != kTreeTop) nodes_.at(parent).rec.expanded = true;
    Select(handle);
  }
  return handle;
}

TreeNode CTreeCtrlEx::InsertNode(TreeNode parent, bool is_group, bool select, const std::filesystem::path& image,
                                 std::string_view text, std::uint32_t value, int kind, std::uint32_t extra) {
  // The same parent check as in Add, made before loading, so a refused insert reads no image file.
  if (parent != kTreeTop && !IsGroup(parent)) return kTreeTop;
  // Groups never carry an image of their own, because they are drawn with the shared open and
  // closed images.
  return Add(parent, SIZE_MAX, is_group, is_group ? QImage() : LoadNodeImage(image), text, value, kind, extra, select);
}

TreeNode CTreeCtrlEx::InsertNode(TreeNode parent, bool is_group, const std::filesystem::path& image,
                                 std::string_view text, std::uint32_t value) {
  // The MacroTree entry point: it never selects, and kind and extra are 0.
  return InsertNode(parent, is_group, false, image, text, value);
}

TreeNode CTreeCtrlEx::AppendItem(TreeNode parent, bool select, const QImage& image, std::string_view text,
                                 std::uint32_t value, int kind) {
  return Add(parent, SIZE_MAX, false, image, text, value, kind, 0, select);
}

TreeNode CTreeCtrlEx::InsertAfter(TreeNode node, bool select, bool before, const QImage& image, std::string_view text,
                                  std::uint32_t value, int kind) {
  // An unknown anchor falls back to appending at the top level.
  if (!Contains(node)) return AppendItem(kTreeTop, select, image, text, value, kind);
  const TreeNode parent = Parent(node);
  const auto& list = ChildList(parent);
  // The anchor's index among its siblings; before inserts at that index, otherwise one past it.
  const auto pos = static_cast<std::size_t>(std::find(list.begin(), list.end(), node) - list.begin());
  return Add(parent, before ? pos : pos + 1, false, image, text, value, kind, 0, select);
}

// Erases a node and its whole subtree depth-first and clears the selection or hover when they
// point inside it; the parent's child list is left to DeleteNode.
void CTreeCtrlEx::Forget(TreeNode node) {
  auto it = nodes_.find(node);
  if (it == nodes_.end()) return;
  // Erasing other entries of the unordered map leaves this node's element, and so its children
  // vector, valid during the loop.
  for (TreeNode c : it->second.children) Forget(c);
  if (selected_ == node) selected_ = kTreeTop;
  if (hover_ == node) hover_ = kTreeTop;
  nodes_.erase(node);
}

void CTreeCtrlEx::DeleteNode(TreeNode node) {
  if (!Contains(node)) return;
  // Unlinks from the parent's list first, while Parent can still read the node.
  auto& list = ChildList(Parent(node));
  list.erase(std::remove(list.begin(), list.end(), node), list.end());
  Forget(node);
  Dirty();
}

void CTreeCtrlEx::ClearAll() {
  // next_handle_ is kept, so handles from before the clear are not reused.
  nodes_.clear();
  top_.clear();
  selected_ = hover_ = kTreeTop;
  Dirty();
}

void CTreeCtrlEx::SetNode(TreeNode node, std::string_view text, std::uint32_t value) {
  auto it = nodes_.find(node);
  if (it == nodes_.end()) return;
  it->second.text = std::string(text);
  it->second.qtext = QString::fromStdString(it->second.text);
  it->second.rec.value = value;
  // Text and value do not change the row layout, so a repaint is enough.
  update();
}

void CTreeCtrlEx::SetKind(TreeNode node, int kind) {
  auto it = nodes_.find(node);
  // Kind is not drawn, so nothing is repainted.
  if (it != nodes_.end()) it->second.rec.kind = kind;
}

void CTreeCtrlEx::Expand(TreeNode node, ExpandOp op) {
  auto it = nodes_.find(node);
  // Items and unknown handles are ignored.
  if (it == nodes_.end() || it->second.rec.type != kTreeGroup) return;
  bool& e = it->second.rec.expanded;
  // kToggle flips the flag, kExpand sets it and kCollapse clears it.
  e = op == ExpandOp::kToggle ? !e : op == ExpandOp::kExpand;
  Dirty();
}

TreeNode CTreeCtrlEx::FindTopLevelByValue(std::uint32_t value) const {
  // Looks only at the top level and returns the first match; groups can match here, unlike in
  // FindItemByValue.
  for (TreeNode n : top_)
    if (nodes_.at(n).rec.value == value) return n;
  return kTreeTop;
}

TreeNode CTreeCtrlEx::FindItemByValue(std::uint32_t value) const {
  TreeNode found = kTreeTop;
  ForEachChild(
      kTreeTop,
      [&](TreeNode n, const NodeRecord& rec, const std::string&) {
        // The walk stops at the first matching item in ForEachChild's order, where a group's
        // descendants come before the group itself.
        if (rec.type == kTreeItem && rec.value == value) found = n;
        return found != kTreeTop;
      },
      true);
  return found;
}

// Returns true as soon as fn does, which unwinds every level of recursion; it returns false for an
// unknown node or when the walk completes.
bool CTreeCtrlEx::ForEachChild(TreeNode node, const ChildFn& fn, bool recursive) const {
  if (node != kTreeTop && !Contains(node)) return false;
  for (TreeNode c : ChildList(node)) {
    const Node& n = nodes_.at(c);
    if (recursive && n.rec.type == kTreeGroup && ForEachChild(c, fn, true)) return true;
    if (fn(c, n.rec, n.text)) return true;
  }
  return false;
}

// --------------------------------------------------------------- rows

void CTreeCtrlEx::Dirty() {
  // The flag is set first so that the Rows() call inside UpdateScroll rebuilds the list it
  // measures.
  rows_dirty_ = true;
  UpdateScroll();
  update();
}

// Rebuilds lazily, walking top_ in pre-order and descending only into expanded groups, with depth
// 0 for top-level nodes. Children of a collapsed group keep their own expanded flags but stay out
// of the list.
const std::vector<std::pair<TreeNode, int>>& CTreeCtrlEx::Rows() const {
  if (!rows_dirty_) return rows_;
  rows_.clear();
  std::function<void(const std::vector<TreeNode>&, int)> walk = [&](const std::vector<TreeNode>& list, int depth) {
    for (TreeNode n : list) {
      rows_.emplace_back(n, depth);
      const Node& node = nodes_.at(n);
      if (node.rec.type == kTreeGroup && node.rec.expanded) walk(node.children, depth + 1);
    }
  };
  walk(top_, 0);
  rows_dirty_ = false;
  return rows_;
}

// Linear search; gives -1 for a node that is absent or inside a collapsed group.
int CTreeCtrlEx::RowOf(TreeNode node) const {
  const auto& rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == node) return static_cast<int>(i);
  return -1;
}

// In picture mode the height is that of the first non-null image met in the unordered map, plus 4
// for the 2-pixel margins that paintEvent uses; otherwise it is 20.
int CTreeCtrlEx::RowHeight() const {
  if (picture_mode_) {
    for (const auto& [h, n] : nodes_)
      if (!n.rec.image.isNull()) return n.rec.image.height() + 4;
  }
  return kTextRowHeight;
}

int CTreeCtrlEx::FirstVisibleRow() const { return !scroll_->isHidden() ? scroll_->value() : 0; }

void CTreeCtrlEx::ScrollToRow(int row) { scroll_->setValue(row); }

void CTreeCtrlEx::UpdateScroll() {
  const int rows = static_cast<int>(Rows().size());
  // At least one row counts as in view, so a widget shorter than one row still gets a range.
  const int in_view = std::max(1, height() / RowHeight());
  const bool needed = rows > in_view;
  // With 50 rows, a height of 200 and rows of 20, 10 rows are in view and the range is 0..40, so
  // the highest value shows rows 40 to 49.
  scroll_->setRange(0, std::max(0, rows - in_view));
  scroll_->setPageStep(in_view);
  // A 12-pixel strip on the right edge; paintEvent and RowRect narrow their width by it only while
  // it is shown.
  scroll_->setGeometry(width() - 12, 0, 12, height());
  scroll_->setVisible(needed);
}

void CTreeCtrlEx::resizeEvent(QResizeEvent*) { UpdateScroll(); }

QRect CTreeCtrlEx::RowRect(TreeNode node) const {
  const int row = RowOf(node) - FirstVisibleRow();
  // Empty when the node is above the first visible row, not visible at all, or starts below the
  // bottom edge.
  if (row < 0 || row * RowHeight() >= height()) return {};
  const int w = width() - (!scroll_->isHidden() ? scroll_->width() : 0);
  return QRect(0, row * RowHeight(), w, RowHeight());
}

TreeNode CTreeCtrlEx::NodeAt(QPoint local) const {
  // Points left, right or above give kTreeTop, and points below the last row do too because of the
  // row bound.
  if (local.y() < 0 || local.x() < 0 || local.x() >= width()) return kTreeTop;
  const int row = FirstVisibleRow() + local.y() / RowHeight();
  const auto& rows = Rows();
  return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].first : kTreeTop;
}

TreeNode CTreeCtrlEx::PrevVisible(TreeNode node) const {
  const int row = RowOf(node);
  // The first row, or a node that is hidden or absent, returns the node itself.
  if (row <= 0) return node;
  return Rows()[static_cast<std::size_t>(row - 1)].first;
}

TreeNode CTreeCtrlEx::NextVisible(TreeNode node) const {
  const auto& rows = Rows();
  const int row = RowOf(node);
  // With no visible anchor the walk starts at the first row, so NextVisible(kTreeTop) gives the
  // first node.
  if (row < 0) return rows.empty() ? kTreeTop : rows.front().first;
  if (row + 1 >= static_cast<int>(rows.size())) return node;
  return rows[static_cast<std::size_t>(row + 1)].first;
}

void CTreeCtrlEx::Select(TreeNode node) {
  // kTreeTop is accepted and clears the selection.
  if (node != kTreeTop && !Contains(node)) return;
  selected_ = node;
  bool opened = false;
  for (TreeNode p = Parent(node); p != kTreeTop; p = Parent(p)) {
    Node& n = nodes_.at(p);
    // Dirty runs only when an ancestor really changed, and it runs before RowOf so that the row
    // list includes the node.
    if (!n.rec.expanded) opened = n.rec.expanded = true;
  }
  if (opened) Dirty();
  if (node != kTreeTop) {
    const int row = RowOf(node);
    const int in_view = std::max(1, height() / RowHeight());
    // Scrolls by the least needed: with 10 rows in view, first row 0 and the node at row 14, the
    // first row becomes 14-10+1 = 5.
    if (row < FirstVisibleRow()) ScrollToRow(row);
    else if (row >= FirstVisibleRow() + in_view) ScrollToRow(row - in_view + 1);
  }
  update();
}

// --------------------------------------------------------------- settings

void CTreeCtrlEx::SetColours(Colour text, Colour selection_fill, Colour selection_text) {
  text_colour_ = ToQColor(text);
  sel_fill_ = ToQColor(selection_fill);
  // The fill is always drawn at alpha 200 so the background shows through, whatever alpha the
  // given colour had.
  sel_fill_.setAlpha(200);
  sel_text_ = ToQColor(selection_text);
  update();
}

void CTreeCtrlEx::SetGroupImages(const QImage& open, const QImage& closed) {
  open_img_ = open;
  closed_img_ = closed;
  update();
}

void CTreeCtrlEx::SetBackground(const QImage& bkg) {
  bkg_ = bkg;
  update();
}

void CTreeCtrlEx::SetPictureMode(bool on) {
  picture_mode_ = on;
  // Dirty rather than update, because RowHeight, and with it the scroll range, depends on the
  // mode.
  Dirty();
}

// --------------------------------------------------------------- drawing

void CTreeCtrlEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!bkg_.isNull()) p.drawImage(0, 0, bkg_);
  const auto& rows = Rows();
  const int rh = RowHeight();
  const int first = FirstVisibleRow();
  const int w = width() - (!scroll_->isHidden() ? scroll_->width() : 0);
  p.setFont(font());
  // Paints from the first visible row and stops at the first row that would start below the bottom
  // edge.
  for (int r = first; r < static_cast<int>(rows.size()) && (r - first) * rh < height(); ++r) {
    const auto [handle, depth] = rows[static_cast<std::size_t>(r)];
    const Node& n = nodes_.at(handle);
    const QRect row(0, (r - first) * rh, w, rh);
    const bool sel = handle == selected_;
    if (picture_mode_) {
      // A selected node shows its second picture when it has one, and otherwise its normal
      // picture.
      const QImage& img = sel && !n.rec.image_over.isNull() ? n.rec.image_over : n.rec.image;
      if (handle == hover_ && !sel) p.fillRect(row, QColor(255, 255, 255, 40));
      // Centred across the width with a 2-pixel top margin, matching the +4 in RowHeight; a node
      // with no picture shows its text centred instead.
      if (!img.isNull()) p.drawImage(row.left() + (w - img.width()) / 2, row.top() + 2, img);
      else p.drawText(row, Qt::AlignCenter, n.qtext);
      continue;
    }
    if (sel) p.fillRect(row, sel_fill_);
    int x = 2 + depth * kIndent;
    const QImage* icon = nullptr;
    if (n.rec.type == kTreeGroup) icon = n.rec.expanded ? &open_img_ : &closed_img_;
    else if (!n.rec.image.isNull()) icon = &n.rec.image;
    if (icon && !icon->isNull()) {
      // Icons taller than the row height minus 2 are scaled down smoothly; smaller icons are drawn
      // as they are and centred vertically.
      const QImage scaled = icon->height() > rh - 2 ? icon->scaledToHeight(rh - 2, Qt::SmoothTransformation) : *icon;
      p.drawImage(x, row.top() + (rh - scaled.height()) / 2, scaled);
      // The text starts at least kIconBox past the icon, so narrow icons keep the text aligned.
      x += std::max(kIconBox, scaled.width() + 2);
    } else if (n.rec.type == kTreeGroup) {
      // A group drawn without shared images still keeps the expander box, so its text lines up
      // with the others.
      x += kIconBox;
    }
    p.setPen(sel ? sel_text_ : text_colour_);
    const QRect text_rect(x, row.top(), std::max(0, w - x - 2), rh);
    // Cut with an ellipsis at the right end to fit the remaining width, on one line.
    p.drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(n.qtext, Qt::ElideRight, text_rect.width()));
  }
}

// --------------------------------------------------------------- input

bool CTreeCtrlEx::HitsExpander(TreeNode node, QPoint local) const {
  // Mirrors the paint geometry: Depth is 1 for a top-level node where the row depth is 0, so a
  // group at Depth 2 has its expander at x 18..35.
  if (!IsGroup(node)) return false;
  const int x = 2 + (Depth(node) - 1) * kIndent;
  return local.x() >= x && local.x() < x + kIconBox;
}

void CTreeCtrlEx::Notify(std::uint32_t message, TreeNode node) {
  // Posted rather than sent, with wParam the control id and lParam the node handle.
  PostUiMessage(parentWidget(), message, static_cast<std::uintptr_t>(ctrl_id_), static_cast<std::intptr_t>(node));
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const TreeNode node = NodeAt(e->position().toPoint());
  // Read before selected_ changes, so that a click on the node already selected can be told apart.
  const bool repeat = node == selected_;
  if (node != kTreeTop) {
    selected_ = node;
    // Only a press inside a group's expander box toggles it; a press elsewhere on the row only
    // selects.
    if (HitsExpander(node, e->position().toPoint())) Expand(node, ExpandOp::kToggle);
    update();
  }
  // Clicks on empty space report kTreeTop only while enabled, which is the default; repeat clicks
  // on the selected node are reported only while enabled, which is off by default.
  if (node == kTreeTop && !report_empty_) return;
  if (node != kTreeTop && repeat && !report_repeat_) return;
  Notify(msg::kTreeSelect, node);
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* e) {
  // The right button is reported on release, even over empty space as kTreeTop.
  if (e->button() == Qt::RightButton) Notify(msg::kTreeRClick, NodeAt(e->position().toPoint()));
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const TreeNode node = NodeAt(e->position().toPoint());
  // The press that Qt delivers before a double click has already selected the node.
  if (node == kTreeTop) return;
  Expand(node, ExpandOp::kToggle);
  Notify(msg::kTreeDblClick, node);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* e) {
  const TreeNode node = NodeAt(e->position().toPoint());
  // Only a change of hovered node repaints and touches the tooltip.
  if (node == hover_) return;
  hover_ = node;
  update();
  auto it = nodes_.find(node);
  // Only texts longer than tip_length_ characters (30 by default) get a tooltip; moving to any
  // other node or to empty space hides it.
  if (it != nodes_.end() && it->second.qtext.size() > tip_length_)
    QToolTip::showText(e->globalPosition().toPoint(), it->second.qtext, this);
  else
    QToolTip::hideText();
}

void CTreeCtrlEx::leaveEvent(QEvent*) {
  if (hover_ == kTreeTop) return;
  hover_ = kTreeTop;
  update();
}

void CTreeCtrlEx::wheelEvent(QWheelEvent* e) {
  if (!!scroll_->isHidden()) return;
  // 120 units make one notch, and smaller deltas round to 0 steps; one notch up moves 3 rows up,
  // and setValue clamps the value to the range.
  const int steps = e->angleDelta().y() / 120;
  scroll_->setValue(scroll_->value() - steps * kWheelRows);
  update();
}

// Keys are the pages' business (their arrow navigation and key filters): the
// control only reports Delete, when it is released.
void CTreeCtrlEx::keyPressEvent(QKeyEvent* e) { e->ignore(); }

void CTreeCtrlEx::keyReleaseEvent(QKeyEvent* e) {
  // Only a release that is not an auto-repeat is reported, with lParam 0.
  if (e->key() == Qt::Key_Delete && !e->isAutoRepeat()) {
    Notify(msg::kTreeDeleteKey, 0);
    e->accept();
    return;
  }
  // Other keys pass on to the parent.
  e->ignore();
}

// --------------------------------------------------------------- pictures

TreeNode CTreeCtrlImageEx::InsertPicture(const std::filesystem::path& normal, const std::filesystem::path& over,
                                         std::string_view text, std::uint32_t value) {
  // Top-level and not selected; a refused insert gives kTreeTop back unchanged.
  const TreeNode n = InsertNode(kTreeTop, false, false, normal, text, value);
  if (n == kTreeTop) return n;
  // If the second file is missing, image_over stays null and painting falls back to the normal
  // picture.
  MutableRecord(n)->image_over = LoadNodeImage(over);
  // Also marks the rows dirty, so RowHeight and the scroll range take the new picture into
  // account.
  SetPictureMode(true);
  return n;
}

bool CTreeCtrlImageEx::SelectByValue(std::uint32_t value) {
  // Searches items at any depth; Select sends no message.
  const TreeNode n = FindItemByValue(value);
  if (n == kTreeTop) return false;
  Select(n);
  return true;
}

}  // namespace nimbrel
