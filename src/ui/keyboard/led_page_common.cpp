/*
 * Shared drawing and slider helpers for the lighting pages. Each helper takes the services it
 * needs as a parameter and keeps no state of its own, so the keyboard and pad pages can call them
 * in any order from their own paint and build code.
 */
#include "ui/keyboard/led_page_common.h"

#include <QFontMetrics>
#include <QPainter>
#include <array>

#include "ui/controls/png_slider.h"
#include "ui/controls/skin.h"
#include "ui/main/page.h"

namespace nimbrel {

QString LedText(const UiServices& s, std::string_view id) { return QString::fromStdString(s.Text(id)); }

// Without an application font in the skin, the skin's button font is used.
QFont LedFont(const UiServices& s) { return s.skin.app_font ? *s.skin.app_font : ButtonFont(&s.skin); }

void PaintLedPage(QPainter& p, const UiServices& s, const QImage& background, const QRect& rect) {
  // With no global colours loaded, fixed fallback colours are used for both the fill and the
  // frame.
  const Colour bkg = s.gVar ? s.gVar->clrPopWndBkg : Rgb(6, 6, 7);
  const Colour frame = s.gVar ? s.gVar->clrPopWndFrame : Rgb(35, 35, 35);
  if (background.isNull())
    p.fillRect(rect, ToQColor(bkg));
  else
    p.drawImage(rect.topLeft(), background);
  p.setPen(ToQColor(frame));
  p.setBrush(Qt::NoBrush);
  // Shrinking by one pixel on the right and bottom keeps the frame line inside `rect`, because
  // QPainter draws a rectangle's outline one pixel past its width and height.
  p.drawRect(rect.adjusted(0, 0, -1, -1));
}

void DrawLedLabel(QPainter& p, const UiServices& s, const QRect& r, const QString& text) {
  p.setFont(LedFont(s));
  p.setPen(ToQColor(s.gVar ? s.gVar->clrTxt : Rgb(200, 200, 200)));
  const QString shown = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

CPngSliderBar* CreateLedSlider(const UiServices& s, QWidget* page, const QImage& page_bkg, const QImage& thumb,
                               int min, int max, int id, int x, int y) {
  const QImage dot = LoadSkinImage(s.skin, "bar_dot.png");
  // Without a thumb image the bar is 18 pixels high.
  const int h = thumb.isNull() ? 18 : thumb.height();
  CPngSliderBar* bar = CreateSliderBar(s.skin, page, page_bkg, thumb, dot.width() > 0 ? dot : QImage(), min, max, id,
                                       0, QRect(x, y, kLedSliderLength, h));
  if (!bar) return nullptr;
  std::array<int, kMaxSliderPositions> pos{};
  // There is one scale position per value: a slider from 1 to 4 gets 4 positions. Only the first
  // `n` entries of `pos` are filled, so only they are passed on.
  const int n = average_scale_on_bar(kLedSliderLength, kLedSliderMargin, max - min + 1, pos, s.prompts);
  bar->SetScalePos(std::span<const int>(pos.data(), static_cast<std::size_t>(n)), s.prompts);
  return bar;
}

}  // namespace nimbrel
