/*
 * Draws skinned pop-up menus and turns mouse, key and wheel input into a choice posted to the
 * owner. CreateMenuEx closes any open skinned menu, loads the eight images, builds the top-level
 * CSkinMenu from the flat item list, then places and shows it. Every level keeps the whole flat
 * list and filters out its own entries. A submenu is a separate pop-up created by OpenSubmenu and
 * linked both ways through parent_menu_ and submenu_. Mouse events reaching a level are routed by
 * global position to that level or one of its ancestors. Closing a level closes the levels below
 * it, and each one deletes itself on close.
 */
#include "ui/controls/skin_menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"

namespace nimbrel {

namespace {

// Fill behind items when a menu image is missing (the menus' style colour).
constexpr Colour kMenuFallback = 0x505050;
// Gap left and right of the text; it also counts twice in the automatic width.
constexpr int kTextPad = 10;
// Ends of a menu image that keep their size when it is stretched to the
// menu's width (frame and the submenu arrow live there).
constexpr int kCap = 16;

// A horizontal three-slice stretch: the left and right caps keep their width and only the middle
// is stretched, while the full image height is scaled to the row. The cap is at most half the
// image and half the target so the slices never overlap; a 100-pixel image in a 200-pixel row
// gives caps of 16 and a middle of 68 stretched to 168.
void DrawStretched(QPainter& p, const QImage& image, const QRect& target) {
  if (image.isNull()) return;
  const int cap = std::min({kCap, image.width() / 2, target.width() / 2});
  const int h = image.height();
  p.drawImage(QRect(target.left(), target.top(), cap, target.height()), image, QRect(0, 0, cap, h));
  p.drawImage(QRect(target.left() + cap, target.top(), target.width() - 2 * cap, target.height()), image,
              QRect(cap, 0, image.width() - 2 * cap, h));
  p.drawImage(QRect(target.right() + 1 - cap, target.top(), cap, target.height()), image,
              QRect(image.width() - cap, 0, cap, h));
}

QRect UsableScreen(QPoint at) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // Falls back to the primary screen, then to a fixed 1920x1080 area when no screen is known.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

}  // namespace

std::array<std::filesystem::path, 8> MenuImagePaths(const std::filesystem::path& skin_dir) {
  // The checked slot reuses the highlighted image, and the disabled slot reuses the normal one.
  const char* names[8] = {"menu_nr.bmp",    "menu_ov.bmp",    "menu_ov.bmp",    "menu_nr.bmp",
                          "menusub_nr.bmp", "menusub_ov.bmp", "menusub_ov.bmp", "menusub_nr.bmp"};
  std::array<std::filesystem::path, 8> paths;
  for (int i = 0; i < 8; ++i) paths[i] = SkinPath(skin_dir, names[i]);
  return paths;
}

CSkinMenu::CSkinMenu(const MenuParams& params, std::vector<MenuItem> all, int parent_index,
                     CSkinMenu* parent_menu, std::array<QImage, 8> images)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      params_(params),
      all_(std::move(all)),
      images_(std::move(images)),
      parent_menu_(parent_menu) {
  // With delete-on-close, any pointer to a closed menu is dangling, which is why links are cleared
  // before close() elsewhere.
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  item_height_ = params_.item_height > 0 ? params_.item_height : kMenuDefaultItemHeight;
  setFont(params_.font ? *params_.font : QFont(QStringLiteral("MS Shell Dlg"), -1));
  // Without a supplied font, the fallback is set to 14 pixels.
  if (!params_.font) {
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
  }
  const int n = static_cast<int>(all_.size());
  for (int i = 0; i < n; ++i) {
    const MenuItem& item = all_[i];
    const bool top = item.parent == kMenuTopLevel;
    // One level of submenus: a child must hang under a top-level item.
    const bool valid_child = !top && item.parent >= 0 && item.parent < n &&
                             all_[item.parent].parent == kMenuTopLevel;
    if (parent_index < 0 ? top : (valid_child && item.parent == parent_index)) {
      Entry e;
      e.item = item;
      e.item.text = item.text.left(kMenuTextMax);
      e.flat_index = i;
      entries_.push_back(std::move(e));
    }
  }
  // Only top-level entries are marked as having children, so entries in a submenu never open a
  // further level.
  if (parent_index < 0) {
    for (Entry& e : entries_) {
      for (const MenuItem& other : all_) {
        if (other.parent == e.flat_index) {
          e.has_children = true;
          break;
        }
      }
    }
  }
}

void CSkinMenu::Place(QPoint anchor) {
  int width = params_.width;
  if (width <= 0) {
    const QFontMetrics fm(font());
    width = 60;
    // The width is at least 60, otherwise the longest text plus padding on both sides plus kCap
    // for the arrow area.
    for (const Entry& e : entries_) width = std::max(width, fm.horizontalAdvance(e.item.text) + 2 * kTextPad + kCap);
  }
  const QRect usable = UsableScreen(anchor);
  const int count = static_cast<int>(entries_.size());
  // For example, 30 items of 25 pixels on a 500-pixel usable height give 20 visible rows; the rest
  // are reached by scrolling.
  visible_rows_ = std::max(1, std::min(count, usable.height() / item_height_));
  const int height = visible_rows_ * item_height_;
  // Keep the whole menu on the screen.
  int x = std::min(anchor.x(), usable.right() + 1 - width);
  int y = std::min(anchor.y(), usable.bottom() + 1 - height);
  // Pulling left or up first and then pushing right or down keeps the top-left corner on screen
  // when the menu is larger than the screen.
  x = std::max(x, usable.left());
  y = std::max(y, usable.top());
  setGeometry(x, y, width, height);
}

QRect CSkinMenu::RowRect(int i) const {
  const int row = i - first_visible_;
  if (row < 0 || row >= visible_rows_) return {};
  return QRect(0, row * item_height_, width(), item_height_);
}

int CSkinMenu::EntryAt(QPoint local) const {
  if (!rect().contains(local)) return -1;
  const int i = first_visible_ + local.y() / item_height_;
  return i < static_cast<int>(entries_.size()) ? i : -1;
}

void CSkinMenu::ScrollTo(int first) {
  const int count = static_cast<int>(entries_.size());
  // The menu scrolls so the last page is full. An open submenu is closed because the row it hangs
  // from has moved.
  first = std::clamp(first, 0, std::max(0, count - visible_rows_));
  if (first == first_visible_) return;
  first_visible_ = first;
  CloseSubmenu();
  update();
}

void CSkinMenu::Highlight(int i, bool open_sub) {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  // Scrolls by the least amount that brings the entry into view.
  if (i < first_visible_) ScrollTo(i);
  if (i >= first_visible_ + visible_rows_) ScrollTo(i - visible_rows_ + 1);
  if (highlighted_ != i) {
    highlighted_ = i;
    if (submenu_ != nullptr) CloseSubmenu();
    update();
  }
  // A submenu is opened only when none is open, so moving across the same item does not reopen it.
  if (open_sub && entries_[i].has_children && submenu_ == nullptr) OpenSubmenu(i, false);
}

void CSkinMenu::OpenSubmenu(int i, bool highlight_first) {
  CloseSubmenu();
  const Entry& e = entries_[i];
  MenuParams sub = params_;
  // Width 0 makes the submenu size to its own texts.
  sub.width = 0;
  auto* menu = new CSkinMenu(sub, all_, e.flat_index, this, images_);
  if (menu->entries_.empty()) {
    delete menu;
    return;
  }
  submenu_ = menu;
  const QRect row = RowRect(i);
  const QPoint right = mapToGlobal(QPoint(width(), row.top()));
  menu->Place(right);
  // Opens to the left when there is no room on the right.
  const QRect usable = UsableScreen(right);
  // The submenu has already been clamped by Place; if its natural right-side spot overflows, it is
  // moved to just left of this menu.
  if (right.x() + menu->width() > usable.right() + 1) {
    menu->move(mapToGlobal(QPoint(0, row.top())).x() - menu->width(), menu->y());
  }
  menu->show();
  if (highlight_first) menu->Highlight(0, false);
}

void CSkinMenu::CloseSubmenu() {
  if (submenu_ == nullptr) return;
  CSkinMenu* sub = submenu_;
  // Both links are cleared before close(), because closing deletes the submenu and its closeEvent
  // would otherwise write into this menu's submenu_.
  submenu_ = nullptr;
  sub->parent_menu_ = nullptr;
  sub->close();
}

CSkinMenu* CSkinMenu::Root() {
  CSkinMenu* m = this;
  while (m->parent_menu_ != nullptr) m = m->parent_menu_;
  return m;
}

CSkinMenu* CSkinMenu::MenuAtGlobal(QPoint global) {
  // Only this level and its ancestors are tested, never the submenus below it.
  for (CSkinMenu* m = this; m != nullptr; m = m->parent_menu_) {
    if (m->geometry().contains(global)) return m;
  }
  return nullptr;
}

void CSkinMenu::Activate(int i) {
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  const Entry& e = entries_[i];
  if (e.has_children) {
    Highlight(i, false);
    if (submenu_ == nullptr) OpenSubmenu(i, true);
    return;
  }
  // Owner, id and tag are copied before closing the root, because closing deletes every level,
  // this one included. QPointer drops the post if the owner has been destroyed.
  const QPointer<QWidget> owner = params_.owner;
  // The value passes through uint32 so a negative id is not sign-extended; -1 becomes 0xFFFFFFFF.
  const auto id = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(e.item.id));
  const std::intptr_t tag = params_.tag;
  Root()->close();
  if (owner) PostUiMessage(owner.data(), msg::kMenuChoice, id, tag);
}

void CSkinMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  const int count = static_cast<int>(entries_.size());
  for (int i = first_visible_; i < count && i < first_visible_ + visible_rows_; ++i) {
    const Entry& e = entries_[i];
    const QRect row = RowRect(i);
    const bool hl = i == highlighted_;
    const bool checked = params_.checked_id >= 0 && e.item.id == params_.checked_id;
    const int base = e.has_children ? 4 : 0;
    // Submenu-opening entries use slots 4–7. Highlighting takes precedence over checked, and slot
    // 3 (or 7) is never chosen here.
    const QImage& image = images_[base + (hl ? 1 : checked ? 2 : 0)];
    if (image.isNull()) {
      QColor fill = ToQColor(kMenuFallback);
      // darker(200) gives half brightness for entries that are not highlighted.
      if (!hl) fill = fill.darker(200);
      p.fillRect(row, fill);
    } else {
      DrawStretched(p, image, row);
    }
    p.setPen(ToQColor(hl ? params_.clr_ov : checked ? params_.clr_dn : params_.clr_nr));
    const QRect text = row.adjusted(kTextPad, 0, -(e.has_children ? kCap : kTextPad), 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(e.item.text, Qt::ElideRight, text.width()));
  }
  // Scroll marks when rows are hidden above or below.
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(params_.clr_nr));
  const int cx = width() / 2;
  if (first_visible_ > 0) {
    const QPoint tri[3] = {{cx - 4, 5}, {cx + 4, 5}, {cx, 1}};
    p.drawPolygon(tri, 3);
  }
  if (first_visible_ + visible_rows_ < count) {
    const int b = height() - 1;
    const QPoint tri[3] = {{cx - 4, b - 4}, {cx + 4, b - 4}, {cx, b}};
    p.drawPolygon(tri, 3);
  }
}

void CSkinMenu::keyPressEvent(QKeyEvent* e) {
  const int count = static_cast<int>(entries_.size());
  switch (e->key()) {
    case Qt::Key_Down:
      // Down wraps from the last entry, or from no highlight, to the first; Up wraps the other
      // way. Menus with no entries are deleted before they are shown.
      Highlight(highlighted_ < 0 || highlighted_ + 1 >= count ? 0 : highlighted_ + 1, false);
      break;
    case Qt::Key_Up:
      Highlight(highlighted_ <= 0 ? count - 1 : highlighted_ - 1, false);
      break;
    case Qt::Key_Home:
      Highlight(0, false);
      break;
    case Qt::Key_End:
      Highlight(count - 1, false);
      break;
    case Qt::Key_PageDown:
      Highlight(std::min(count - 1, std::max(highlighted_, 0) + visible_rows_), false);
      break;
    case Qt::Key_PageUp:
      Highlight(std::max(0, highlighted_ - visible_rows_), false);
      break;
    case Qt::Key_Right:
      if (highlighted_ >= 0 && entries_[highlighted_].has_children) OpenSubmenu(highlighted_, true);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (highlighted_ >= 0) Activate(highlighted_);
      break;
    case Qt::Key_Left:
      // Closing through the parent deletes this menu, so nothing may follow in this handler.
      if (parent_menu_ != nullptr) parent_menu_->CloseSubmenu();
      break;
    case Qt::Key_Escape:
      if (parent_menu_ != nullptr) {
        parent_menu_->CloseSubmenu();
      } else {
        // Escape on the top level dismisses it without posting a choice.
        close();
      }
      break;
    default:
      break;
  }
}

void CSkinMenu::mouseMoveEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  CSkinMenu* target = MenuAtGlobal(global);
  if (target == nullptr) return;
  const int i = target->EntryAt(target->mapFromGlobal(global));
  // Hovering over an entry with children opens its submenu.
  if (i >= 0) target->Highlight(i, true);
}

void CSkinMenu::mousePressEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  CSkinMenu* target = MenuAtGlobal(global);
  if (target == nullptr) {
    // A press outside every level dismisses the menu without a choice.
    Root()->close();
    return;
  }
  const int i = target->EntryAt(target->mapFromGlobal(global));
  // A press only opens submenus; leaves are chosen on release, so press, drag and release over a
  // leaf selects it.
  if (i >= 0 && target->entries_[i].has_children) target->Activate(i);
}

void CSkinMenu::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  CSkinMenu* target = MenuAtGlobal(global);
  if (target == nullptr) return;
  const int i = target->EntryAt(target->mapFromGlobal(global));
  if (i >= 0 && !target->entries_[i].has_children) target->Activate(i);
}

void CSkinMenu::wheelEvent(QWheelEvent* e) {
  // One notch is 120 units; smaller deltas divide to 0 and are ignored. Wheel-up is positive and
  // moves the view towards the first entry.
  const int steps = e->angleDelta().y() / 120;
  if (steps != 0) ScrollTo(first_visible_ - steps);
}

void CSkinMenu::closeEvent(QCloseEvent* e) {
  // Closing cascades downward first, then this menu unlinks itself from its parent if it is still
  // linked.
  CloseSubmenu();
  if (parent_menu_ != nullptr && parent_menu_->submenu_ == this) parent_menu_->submenu_ = nullptr;
  QWidget::closeEvent(e);
}

CSkinMenu* OpenSkinMenu() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* menu = dynamic_cast<CSkinMenu*>(w);
    // Only a visible menu without a parent counts as the open top level.
    if (menu != nullptr && menu->isVisible() && menu->ParentMenu() == nullptr) return menu;
  }
  return nullptr;
}

void DestroyMenuEx() {
  while (CSkinMenu* menu = OpenSkinMenu()) menu->close();
}

CSkinMenu* CreateMenuEx(const MenuParams& params, const std::vector<MenuItem>& items) {
  DestroyMenuEx();
  std::array<QImage, 8> images;
  for (int i = 0; i < 8; ++i) {
    // Empty paths leave null images, which paint the fallback fill. Loading through LoadImageFile
    // lets a live SkinImageCache share the images, and submenus reuse this same array.
    if (params.images[i].empty()) continue;
    images[i] = LoadImageFile(params.images[i].parent_path(), params.images[i].filename().string());
  }
  auto* menu = new CSkinMenu(params, items, -1, nullptr, std::move(images));
  if (menu->Entries().empty()) {
    delete menu;
    return nullptr;
  }
  menu->Place(params.anchor);
  menu->show();
  menu->setFocus();
  return menu;
}

}  // namespace nimbrel
