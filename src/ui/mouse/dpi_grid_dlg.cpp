/*
 * Draws one DPI level tile and reports presses on it. It holds the level's index and its X and Y
 * values, paints them over a normal or selected image made from the page background, and posts
 * kDpiTilePress to its page on a left press. The value setters repaint only when something
 * changes, while SetCurrent only records the flag, so the page repaints whatever depends on it.
 */
#include "ui/mouse/dpi_grid_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/skin.h"
#include "ui/controls/ui_message.h"
#include "ui/main/page.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {

// services_ is held by reference, so the services must outlive the tile; the size is fixed at 42
// square.
CDpiGridDlg::CDpiGridDlg(const UiServices& services, QWidget* page, int index)
    : QWidget(page), services_(services), nIndex(index) {
  resize(kSize, kSize);
}

void CDpiGridDlg::SetImages(const QImage& page_background) {
  // The geometry must already be set (the page calls setGeometry first), because the background
  // under the tile is cut from that rectangle.
  const QRect r = geometry();
  auto compose = [&](std::string_view name) {
    const QImage img = LoadSkinImage(services_.skin, name);
    // Without the skin image the tile shows just the page background beneath it.
    if (img.isNull()) return CropImage(page_background, r.x(), r.y(), r.width(), r.height());
    return ComposeImage(page_background, r, img, QRect(0, 0, img.width(), img.height()), r.width(), r.height());
  };
  imgNormal = compose("mouse\\dpigrid_nr.png");
  imgSelected = compose("mouse\\dpigrid_dn.png");
  update();
}

void CDpiGridDlg::SetValues(int x, int y) {
  if (nDpiX == x && nDpiY == y) return;
  nDpiX = x;
  nDpiY = y;
  update();
}

void CDpiGridDlg::SetSelected(bool selected) {
  if (bSelected == selected) return;
  bSelected = selected;
  update();
}

void CDpiGridDlg::SetTwoValues(bool two) {
  if (bTwoValues == two) return;
  bTwoValues = two;
  update();
}

void CDpiGridDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage& img = bSelected ? imgSelected : imgNormal;
  if (!img.isNull()) p.drawImage(QPoint(0, 0), img);
  const GlobalSettings* g = services_.gVar;
  // Without global settings fixed colours are used.
  const Colour box = g ? g->clrDpiMaskBkg : Rgb(9, 9, 9);
  const Colour txt = bSelected ? (g ? g->clrDpiMaskTxtDn : Rgb(255, 255, 255)) : (g ? g->clrTxt : Rgb(200, 200, 200));
  QFont f = PageFont(&services_);
  f.setPixelSize(10);
  p.setFont(f);
  // A value is drawn across the whole tile: five digits may reach past its
  // box, which is better than an ellipsis in place of a DPI value.
  auto value_rect = [this](const QRect& box) { return QRect(0, box.y(), width(), box.height()); };
  // Right and bottom are exclusive: box_of(5, 25, 38, 38) is a 33 by 13 box at (5, 25).
  auto box_of = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
  // One value: a "DPI n" title and one box; two values: the bare number, then an X box and a Y
  // box.
  if (!bTwoValues) {
    const QRect value = box_of(5, 25, 38, 38);
    p.fillRect(value, ToQColor(box));
    DrawLabel(p, box_of(2, 2, 40, 20), QStringLiteral("DPI %1").arg(nIndex + 1), txt, Qt::AlignHCenter);
    DrawLabel(p, value_rect(value), QString::number(nDpiX), txt, Qt::AlignHCenter);
  } else {
    const QRect x = box_of(5, 13, 38, 26);
    const QRect y = box_of(5, 28, 38, 41);
    p.fillRect(x, ToQColor(box));
    p.fillRect(y, ToQColor(box));
    DrawLabel(p, box_of(2, 0, 40, 13), QString::number(nIndex + 1), txt, Qt::AlignHCenter);
    DrawLabel(p, value_rect(x), QString::number(nDpiX), txt, Qt::AlignHCenter);
    DrawLabel(p, value_rect(y), QString::number(nDpiY), txt, Qt::AlignHCenter);
  }
}

void CDpiGridDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // wParam is 1 only when the tile was not selected; lParam carries the level index.
  PostUiMessage(parentWidget(), msg::kDpiTilePress, bSelected ? 0 : 1, nIndex);
}

}  // namespace nimbrel
