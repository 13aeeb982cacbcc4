// What the keyboard and pad lighting pages share: the page look, labels, the
// two sliders with their scale positions, and the texts as QString.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <string_view>

#include "descriptions/global_settings.h"

class QPainter;

namespace nimbrel {

struct UiServices;
class CPngSliderBar;

inline constexpr int kSpeedSliderId = 148;
inline constexpr int kBrightnessSliderId = 149;
inline constexpr int kLedSliderLength = 170;
inline constexpr int kLedSliderMargin = 18;

QString LedText(const UiServices& s, std::string_view id);
QFont LedFont(const UiServices& s);
// The main background under the page with ClrPopWndBkg over it, and the
// 1-pixel frame in ClrPopWndFrame.
void PaintLedPage(QPainter& p, const UiServices& s, const QImage& background, const QRect& rect);
// One line in Txt_clr, vertically centred, cut with an ellipsis.
void DrawLedLabel(QPainter& p, const UiServices& s, const QRect& r, const QString& text);
// A slider min..max at (x, y), its positions spread evenly over its length;
// thumb from `thumb` (already loaded), dot "bar_dot.png" of the skin.
CPngSliderBar* CreateLedSlider(const UiServices& s, QWidget* page, const QImage& page_bkg, const QImage& thumb,
                               int min, int max, int id, int x, int y);

}  // namespace nimbrel
