/*
 * Computes the main window's rectangles and its right-column header stack from the layout settings
 * and the device description. ComputeMainLayout uses KeyListHeight to size the mouse's key list,
 * which in turn places the macro button. VisibleHeaders decides which of the five headers show,
 * and StackHeaders turns that choice into positions. That second step pushes every header below
 * the open one down by that page's height.
 */
#include "ui/main/main_layout.h"

#include <algorithm>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {
// Settings rectangles have exclusive right and bottom edges, and QRect's corner form is inclusive,
// hence the -1. For example, left 10 and right 30 give width 20.
QRect FromSetting(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
// An empty or inverted rectangle counts as unset, so the computed default is used instead.
bool IsSet(const Rect& r) { return r.right > r.left && r.bottom > r.top; }
QRect Ltrb(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
}  // namespace

int KeyListHeight(const GlobalSettings& g, const DeviceDescriptions& d) {
  const SensorCfg* s = d.pSensorCfg();
  // Without a sensor description, the list starts 35 px down with 6 px key rows.
  const int top = s ? s->nKeyY : 35;
  const int row = s ? s->nKeyH : 6;
  const int keys = d.nUIKeyNum();
  // A ViewKeyNum of 0, a negative one or one above the user keys shows every key. For example, 8
  // keys with ViewKeyNum 5 and defaults give 35 + 5 × 31 = 190.
  const int shown = (g.nViewKeyNum > 0 && g.nViewKeyNum <= keys) ? g.nViewKeyNum : keys;
  return top + std::min(keys, shown) * (row + 25);
}

MainLayout ComputeMainLayout(const GlobalSettings& g, const DeviceDescriptions& d, bool with_mouse) {
  MainLayout l;
  l.min_btn = QRect(g.ptMinBtn.x, g.ptMinBtn.y, 16, 16);
  // right() is inclusive, so +1 reaches the pixel after the minimise button and +6 leaves a gap.
  l.exit_btn = QRect(l.min_btn.right() + 1 + 6, g.ptMinBtn.y, 16, 16);
  l.key_page = QRect(g.ptKeyMsDlg.x, g.ptKeyMsDlg.y, 240, 290);
  l.key_list = with_mouse ? QRect(g.ptKeyMsDlg.x, g.ptKeyMsDlg.y, 240, KeyListHeight(g, d)) : l.key_page;
  l.macro_btn = QRect(l.key_page.left() + (with_mouse ? 80 : 70), l.key_list.bottom() + 1 + 20, 100, 24);
  l.macro_row_other = QRect(l.key_page.left() + 70, l.key_page.bottom() + 1 + 20, 100, 24);
  l.bullet_btn = l.macro_btn.translated(110, 0);
  const int sel_left = l.key_list.left() + 12;
  l.profile_sel = Ltrb(sel_left, g.nProfileGpY, l.key_list.left() + 201, g.nProfileGpY + 25);
  const int row_y = l.profile_sel.bottom() + 1 + 10;
  l.add_btn = QRect(sel_left, row_y, 46, 20);
  l.del_btn = QRect(sel_left + 46 + 24, row_y, 46, 20);
  l.menu_btn = QRect(sel_left + 2 * (46 + 24), row_y, 46, 20);
  l.dev_list = Ltrb(sel_left, g.nDevListGpY, sel_left + 180, g.nDevListGpY + 55);
  // A zero nDrvGpY puts the driver row 10 px under the device list.
  const int drv_top = g.nDrvGpY != 0 ? g.nDrvGpY : l.dev_list.bottom() + 1 + 10;
  l.drv_row = Ltrb(l.dev_list.left(), drv_top, l.dev_list.right() + 1, drv_top + 20);
  l.link_row = l.drv_row.translated(0, 20);
  l.version_row = l.link_row.translated(0, 20);
  // The three links share the link row in thirds unless the settings place them.
  const int third = l.link_row.width() / 3;
  const Rect* placed[3] = {&g.rcHomePageBtn, &g.rcWebFacebook, &g.rcWebTwitter};
  for (int i = 0; i < 3; ++i)
    l.links[static_cast<std::size_t>(i)] = IsSet(*placed[i]) ? FromSetting(*placed[i])
                                                              : QRect(l.link_row.left() + i * third, l.link_row.top(),
                                                                      third, l.link_row.height());
  // The unplaced status button takes the last 20 px of the driver row.
  l.dev_status = IsSet(g.rcDevStatusBtn) ? FromSetting(g.rcDevStatusBtn) : QRect(l.drv_row.right() - 19, l.drv_row.top(), 20, 20);
  // The key-group buttons sit in the free band at the top of the key list
  // (the key rows start KEYY pixels down).
  l.key_groups = {QRect(l.key_list.left() + 15, l.key_list.top() + 4, 100, 24),
                  QRect(l.key_list.left() + 125, l.key_list.top() + 4, 100, 24)};
  l.headers = QPoint(g.ptDpiDlg.x, g.ptDpiDlg.y);
  l.reset_btn = QRect(g.ptResetBtn.x, g.ptResetBtn.y, 92, 27);
  l.apply_btn = QRect(l.reset_btn.right() + 1 + 8, g.ptResetBtn.y, 89, 27);
  // The mode buttons sit in a row above the mouse picture.
  for (int i = 0; i < 3; ++i)
    l.mode_btns[static_cast<std::size_t>(i)] = QRect(g.ptMsMarkDlg.x + 20 + i * 90, g.ptMsMarkDlg.y - 30 + 4, 60, 24);
  l.view_btn = QRect(g.ptViewBtn.x, g.ptViewBtn.y, 80, 24);
  return l;
}

std::array<bool, 5> VisibleHeaders(const GlobalSettings& g, const DeviceDescriptions& d, int mode_index,
                                   bool has_fifth_page) {
  const MouseDescription& ms = d.Ms;
  // The lighting header shows only when the low byte is set and the second byte is clear.
  const bool led = (ms.ShowLED & 0xFF) != 0 && ((ms.ShowLED >> 8) & 0xFF) == 0;
  const bool sys = ms.ShowSYS != 0;
  // The second flag byte counts while the second list of rates is in use:
  // the gun variant's second mode with its own rate list.
  const bool second_set = d.ModeCount() > 1 && MsFwVariant(g).gun_capable && mode_index == 1 &&
                          !ms.ShowUsbRateForPUBG.empty();
  // For example, ShowUsbRate 0x0100 hides the rate header in the first list and shows it for the
  // second.
  const int rate_flag = second_set ? (ms.ShowUsbRate >> 8) & 0xFF : ms.ShowUsbRate & 0xFF;
  const bool rate = rate_flag != 0 && ms.AlwaysHideUsbRate == 0;
  return {true, led, sys, rate, has_fifth_page};
}

HeaderStack StackHeaders(QPoint origin, const std::array<bool, 5>& visible, int open, int page_height) {
  HeaderStack s;
  // Hidden headers keep (-1, -1), and the page stays (-1, -1) when open is -1 or names a hidden
  // header.
  s.header.fill(QPoint(-1, -1));
  int y = origin.y();
  for (int i = 0; i < 5; ++i) {
    if (!visible[static_cast<std::size_t>(i)]) continue;
    s.header[static_cast<std::size_t>(i)] = QPoint(origin.x(), y);
    y += kHeaderSpacing;
    if (i == open) {
      // The open page begins just under its header, at header top + 25. Origin y 100, open 0 and
      // page height 200 give header 0 at 100, the page at 125 and header 1 at 330.
      s.page = QPoint(origin.x(), y - kHeaderSpacing + kHeaderHeight);
      y += page_height;
    }
  }
  return s;
}

}  // namespace nimbrel
