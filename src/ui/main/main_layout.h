// The main window's layout rectangles, computed from the layout settings and
// the mouse description; plain values, so that the rules can be checked
// without building a window. Rectangles are window pixels.
#pragma once

#include <QRect>
#include <array>

namespace nimbrel {

struct GlobalSettings;
class DeviceDescriptions;

struct MainLayout {
  QRect min_btn;
  QRect exit_btn;
  QRect key_page;      // ptKeyMsDlg + (240, 290)
  QRect key_list;      // the mouse's key list (key_page without a mouse)
  QRect macro_btn;     // 100 x 24 under the key list (mouse) or the key page
  QRect bullet_btn;    // beside the macro button
  QRect macro_row_other;  // macro button's place when another device is shown
  QRect profile_sel;
  QRect add_btn, del_btn, menu_btn;
  QRect dev_list;
  QRect drv_row;       // driver-settings button row
  QRect link_row;
  QRect version_row;
  std::array<QRect, 3> links;  // home page, first and second social link
  QRect dev_status;
  std::array<QRect, 2> key_groups;
  QPoint headers;      // ptDpiDlg: the first header's top-left
  QRect reset_btn;
  QRect apply_btn;
  std::array<QRect, 3> mode_btns;
  QRect view_btn;
};

// Inputs: with_mouse when a mouse is configured (its list top, key row
// height and user keys come from the current sensor's description).
MainLayout ComputeMainLayout(const GlobalSettings& g, const DeviceDescriptions& d, bool with_mouse);

// The height of the mouse's key list: list top + min(user keys, ViewKeyNum
// when above 0 and not above the user keys) x (key row height + 25).
int KeyListHeight(const GlobalSettings& g, const DeviceDescriptions& d);

// Headers shown in the right column (ShowLED, ShowSYS, ShowUsbRate rules):
// index 0 DPI, 1 lighting, 2 system, 3 report rate, 4 the fifth page.
std::array<bool, 5> VisibleHeaders(const GlobalSettings& g, const DeviceDescriptions& d, int mode_index,
                                   bool has_fifth_page);

// OpenHeader's arrangement: the top-left of each visible header and the
// top of the open page. open: -1 none. page_height: the open page's height.
struct HeaderStack {
  std::array<QPoint, 5> header;  // (-1, -1) when hidden
  QPoint page{-1, -1};
};
HeaderStack StackHeaders(QPoint origin, const std::array<bool, 5>& visible, int open, int page_height);

inline constexpr int kHeaderSpacing = 30;
inline constexpr int kHeaderWidth = 245;
inline constexpr int kHeaderHeight = 25;

}  // namespace nimbrel
