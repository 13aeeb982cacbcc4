/*
 * A small always-on-top notice that never takes the focus, showing up to four lines of text over a
 * picture whose key-coloured pixels are cut out of the window shape. ShowNotify stores the texts,
 * shows the window at the start alpha and starts the hold timer. When the hold ends, timerEvent
 * switches to the fade timer, which calls FadeStep until the window hides. Any hide, including a
 * left click, stops both timers in hideEvent.
 */
#include "ui/popups/notify_dlg.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "ui/popups/popup_base.h"

namespace nimbrel {

namespace {

// The region of the picture: everything but the pixels of the key colour,
// after the picture was flattened onto that colour.
QRegion ShapeOf(const QImage& image) {
  const QRgb key = qRgb(34, 32, 32);
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(key);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, image);
  }
  // Bits set to 1 are the pixels kept in the window; the mask starts at 0, so only pixels that
  // differ from the key colour are kept.
  QImage mask(image.size(), QImage::Format_Mono);
  mask.fill(0);
  for (int y = 0; y < flat.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
    for (int x = 0; x < flat.width(); ++x)
      if ((line[x] & 0xFFFFFF) != (key & 0xFFFFFF)) mask.setPixel(x, y, 1);
  }
  return QRegion(QBitmap::fromImage(mask));
}

}  // namespace

CNotifyDlg::CNotifyDlg(const SkinContext& ctx)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
  // The window is shown without being activated, so a notice never pulls the focus away from the
  // window being used.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("NimbrelNotify"));
  ReloadSkin(ctx);
  move(50, 50);
}

void CNotifyDlg::ReloadSkin(const SkinContext& ctx) {
  ctx_ = ctx;
  imgBkg = LoadDefaultSkinImage(ctx, "notify.png");
  if (imgBkg.isNull()) {
    // With no picture the window is a plain 180 by 180 square with no shape, and paintEvent fills
    // it with the key colour.
    setFixedSize(180, 180);
    clearMask();
  } else {
    setFixedSize(imgBkg.size());
    setMask(ShapeOf(imgBkg));
  }
  update();
}

void CNotifyDlg::ShowNotify(const QString& dpi, const QString& value, const QString& y, const QString& mode) {
  strDpi = dpi;
  strValue = value;
  strY = y;
  strMode = mode;
  // A new notice during a fade stops it and starts again at full start alpha; starting the hold
  // timer again restarts its 400 ms.
  fade_.stop();
  nAlpha = kStartAlpha;
  setWindowOpacity(nAlpha / 255.0);
  show();
  raise();
  repaint();
  hold_.start(kHoldMs, this);
}

void CNotifyDlg::FadeStep() {
  // The opacity is set before the decrement, so from 200 the steps show 200, 190, …, 20; after the
  // 19th step nAlpha is 10 and the window hides, about 380 ms after the hold.
  setWindowOpacity(nAlpha / 255.0);
  nAlpha -= 10;
  if (nAlpha <= 10) {
    fade_.stop();
    hide();
  }
}

void CNotifyDlg::timerEvent(QTimerEvent* e) {
  if (e->timerId() == hold_.timerId()) {
    hold_.stop();
    fade_.start(kFadeStepMs, this);
  } else if (e->timerId() == fade_.timerId()) {
    FadeStep();
  }
}

void CNotifyDlg::hideEvent(QHideEvent*) {
  hold_.stop();
  fade_.stop();
}

void CNotifyDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) hide();
}

// This indexes the fields, not the painted lines: with an empty Y, band 2 returns the empty Y
// while the third painted line is the mode.
QString CNotifyDlg::Text(int band) const {
  switch (band) {
    case 0: return strDpi;
    case 1: return strValue;
    case 2: return strY;
    default: return strMode;
  }
}

void CNotifyDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (imgBkg.isNull()) {
    p.fillRect(rect(), QColor(34, 32, 32));
  } else {
    p.drawImage(rect(), imgBkg);
  }
  // Example: a 72 px picture gives 4 bands of 18 px with a Y value, or 3 bands of 24 px without
  // one.
  const int bands = strY.isEmpty() ? 3 : 4;
  const int band_h = height() / bands;
  p.setPen(QColor(0, 157, 192));
  struct Line {
    const QString* text;
    int px;
  };
  std::vector<Line> lines{{&strDpi, 30}, {&strValue, 48}};
  if (!strY.isEmpty()) lines.push_back({&strY, 48});
  lines.push_back({&strMode, 30});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The bands are small (72 px picture: 18-24 px each); a text never grows
    // past its band: the font shrinks to the band's height.
    const int px = std::min(lines[i].px, std::max(8, band_h - 2));
    p.setFont(PopupFont(ctx_, px, 800));
    const QRect r(0, static_cast<int>(i) * band_h, width(), band_h);
    p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(*lines[i].text, Qt::ElideRight, r.width()));
  }
}

}  // namespace nimbrel
