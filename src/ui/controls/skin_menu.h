// The skinned pop-up menu: drop-down lists, key-assignment menus, macro and
// profile menus. Items come as a flat list; an item whose parent is the index
// of another item is shown in that item's submenu (one level). A choice is
// posted to the owner as msg::kMenuChoice with wParam = item id and lParam =
// the tag; a dismissed menu posts nothing. Any number of items: a menu taller
// than the screen scrolls.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "descriptions/global_settings.h"

class QWidget;

namespace nimbrel {

inline constexpr std::int32_t kMenuTopLevel = 255;
inline constexpr int kMenuTextMax = 39;
inline constexpr int kMenuDefaultItemHeight = 25;

struct MenuItem {
  std::int32_t parent = kMenuTopLevel;  // 255, or the index of the item it hangs under
  std::int32_t id = 0;
  QString text;
};

// The eight skin images, in the order the menus take them: item normal,
// item highlighted, item checked, item disabled, then the same four for an
// item that opens a submenu.
std::array<std::filesystem::path, 8> MenuImagePaths(const std::filesystem::path& skin_dir);

struct MenuParams {
  QWidget* owner = nullptr;
  int item_height = 0;  // 0 = 25
  int width = 0;        // 0 = fit the longest text
  QPoint anchor;        // top-left corner, in global coordinates
  Colour clr_nr = Rgb(200, 200, 200);
  Colour clr_ov = Rgb(255, 255, 255);
  Colour clr_dn = Rgb(67, 156, 200);
  std::array<std::filesystem::path, 8> images;
  std::intptr_t tag = 0;
  std::optional<QFont> font;
  std::int32_t checked_id = -1;  // an item drawn in the checked colour, or -1
};

// One open menu level (the top level or a submenu). A frameless pop-up
// window; it deletes itself when closed.
class CSkinMenu : public QWidget {
 public:
  // Items of this level, with their index in the caller's flat list.
  struct Entry {
    MenuItem item;
    int flat_index = -1;
    bool has_children = false;
  };

  int Highlighted() const { return highlighted_; }
  CSkinMenu* Submenu() const { return submenu_; }
  CSkinMenu* ParentMenu() const { return parent_menu_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int FirstVisible() const { return first_visible_; }
  int VisibleRows() const { return visible_rows_; }
  int ItemHeight() const { return item_height_; }
  // Highlights entry i (scrolling it into view); opens its submenu when
  // open_sub and it has one.
  void Highlight(int i, bool open_sub);
  // Picks entry i: a leaf posts the choice and closes every menu; an entry
  // with children opens its submenu.
  void Activate(int i);
  // The row rectangle of entry i in this window (empty when scrolled away).
  QRect RowRect(int i) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend CSkinMenu* CreateMenuEx(const MenuParams& params, const std::vector<MenuItem>& items);
  CSkinMenu(const MenuParams& params, std::vector<MenuItem> all, int parent_index,
            CSkinMenu* parent_menu, std::array<QImage, 8> images);
  void Place(QPoint anchor);
  int EntryAt(QPoint local) const;
  void OpenSubmenu(int i, bool highlight_first);
  void CloseSubmenu();
  CSkinMenu* Root();
  CSkinMenu* MenuAtGlobal(QPoint global);
  void ScrollTo(int first);

  MenuParams params_;
  std::vector<MenuItem> all_;
  std::vector<Entry> entries_;
  std::array<QImage, 8> images_;
  CSkinMenu* parent_menu_ = nullptr;
  CSkinMenu* submenu_ = nullptr;
  int highlighted_ = -1;
  int item_height_ = kMenuDefaultItemHeight;
  int first_visible_ = 0;
  int visible_rows_ = 0;
};

// Shows a menu (closing any skinned menu already open) and returns it; null
// when there is nothing to show.
CSkinMenu* CreateMenuEx(const MenuParams& params, const std::vector<MenuItem>& items);
// Closes whatever skinned menu is open.
void DestroyMenuEx();
// The open top-level menu, or null.
CSkinMenu* OpenSkinMenu();

}  // namespace nimbrel
