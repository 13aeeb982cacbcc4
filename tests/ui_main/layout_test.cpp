// The main window's layout rules: the rectangles of the layout table, the
// header accordion (which headers show, and how they stack), and the shape
// cut by the colour key.
#include <gtest/gtest.h>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "ui/main/main_layout.h"
#include "ui/main/window_shape.h"
#include "ui/ui_fixture.h"

namespace nimbrel {
namespace {

TEST(MainLayout, RectanglesFromTheSettings) {
  GlobalSettings g;
  g.ptMinBtn = {960, 12};
  g.ptResetBtn = {795, 600};
  g.ptKeyMsDlg = {30, 40};
  g.nProfileGpY = 430;
  g.nDevListGpY = 525;
  DeviceDescriptions d;
  const MainLayout l = ComputeMainLayout(g, d, false);
  EXPECT_EQ(l.min_btn, QRect(960, 12, 16, 16));
  EXPECT_EQ(l.exit_btn, QRect(982, 12, 16, 16));  // 6 to 22 right of the minimise button
  EXPECT_EQ(l.reset_btn, QRect(795, 600, 92, 27));
  EXPECT_EQ(l.apply_btn, QRect(895, 600, 89, 27));  // 8 right of reset
  EXPECT_EQ(l.key_list, l.key_page);                // 290 high without a mouse
  EXPECT_EQ(l.key_page.height(), 290);
  EXPECT_EQ(l.profile_sel, QRect(42, 430, 189, 25));
  EXPECT_EQ(l.add_btn.topLeft(), QPoint(42, 465));
  EXPECT_EQ(l.del_btn.left() - l.add_btn.left(), 70);
  EXPECT_EQ(l.dev_list, QRect(42, 525, 180, 55));
  EXPECT_EQ(l.drv_row.top(), 590);  // 10 below the device list when DrvGpY is 0
  EXPECT_EQ(l.link_row.top(), 610);
  EXPECT_EQ(l.macro_btn, QRect(100, 350, 100, 24));  // 20 below the key page, +70 without a mouse
  g.nDrvGpY = 300;
  EXPECT_EQ(ComputeMainLayout(g, d, false).drv_row.top(), 300);
}

TEST(MainLayout, KeyListHeightFollowsViewKeyNum) {
  GlobalSettings g;
  DeviceDescriptions d;  // no sensor: list top 35, row 6, 7 keys
  struct {
    int view;
    int height;
  } cases[] = {{0, 35 + 7 * 31}, {4, 35 + 4 * 31}, {7, 35 + 7 * 31}, {9, 35 + 7 * 31}, {-1, 35 + 7 * 31}};
  for (const auto& c : cases) {
    g.nViewKeyNum = c.view;
    EXPECT_EQ(KeyListHeight(g, d), c.height) << c.view;
  }
}

TEST(MainLayout, VisibleHeaders) {
  struct Case {
    const char* what;
    int show_led, show_sys, show_rate, always_hide;
    std::array<bool, 5> expected;
  } cases[] = {
      {"everything", 255, 1, 1, 0, {true, true, true, true, false}},
      {"lighting of another variant", 0x0101, 1, 1, 0, {true, false, true, true, false}},
      {"no lighting", 0, 1, 1, 0, {true, false, true, true, false}},
      {"no system page", 255, 0, 1, 0, {true, true, false, true, false}},
      {"no rate flag", 255, 1, 0, 0, {true, true, true, false, false}},
      {"rate always hidden", 255, 1, 1, 1, {true, true, true, false, false}},
  };
  for (const Case& c : cases) {
    GlobalSettings g;
    DeviceDescriptions d;
    d.Ms.ShowLED = c.show_led;
    d.Ms.ShowSYS = c.show_sys;
    d.Ms.ShowUsbRate = c.show_rate;
    d.Ms.AlwaysHideUsbRate = c.always_hide;
    EXPECT_EQ(VisibleHeaders(g, d, 0, false), c.expected) << c.what;
  }
}

TEST(MainLayout, HeadersStack) {
  const std::array<bool, 5> visible{true, true, false, true, false};
  const QPoint origin(743, 41);
  // None open: 30 pixels apart, hidden ones skipped.
  HeaderStack s = StackHeaders(origin, visible, -1, 0);
  EXPECT_EQ(s.header[0], QPoint(743, 41));
  EXPECT_EQ(s.header[1], QPoint(743, 71));
  EXPECT_EQ(s.header[2], QPoint(-1, -1));
  EXPECT_EQ(s.header[3], QPoint(743, 101));
  EXPECT_EQ(s.page, QPoint(-1, -1));
  // Header 1 open with a 200-pixel page: the page right under it, the next
  // header pushed down by the page's height.
  s = StackHeaders(origin, visible, 1, 200);
  EXPECT_EQ(s.page, QPoint(743, 71 + 25));
  EXPECT_EQ(s.header[3], QPoint(743, 101 + 200));
}

TEST(WindowShape, ColourKeyWithinTen) {
  test::App();
  const Colour key = Rgb(0, 255, 0);
  QImage img(6, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgba(0, 255, 0, 255));    // the key: outside
  img.setPixel(1, 0, qRgba(10, 245, 10, 255));  // within 10: outside
  img.setPixel(2, 0, qRgba(11, 255, 0, 255));   // 11 off in red: inside
  img.setPixel(3, 0, qRgba(0, 0, 0, 0));        // transparent takes the key: outside
  img.setPixel(4, 0, qRgba(200, 10, 10, 255));  // inside
  img.setPixel(5, 0, qRgba(5, 250, 0, 255));    // outside (upper bound 255)
  const QRegion r = ColourKeyRegion(img, key);
  const bool inside[6] = {false, false, true, false, true, false};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(r.contains(QPoint(x, 0)), inside[x]) << x;
}

}  // namespace
}  // namespace nimbrel
