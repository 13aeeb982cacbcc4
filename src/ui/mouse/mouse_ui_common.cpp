#include "ui/mouse/mouse_ui_common.h"

#include <QPainter>

#include "ui/controls/skin.h"
#include "ui/main/page.h"

namespace nimbrel {

QFont PageFont(const UiServices* services) {
  if (services && services->skin.app_font) return *services->skin.app_font;
  return ButtonFont(services ? &services->skin : nullptr);
}

QString Tr(const UiServices& services, std::string_view id) { return QString::fromStdString(services.Text(id)); }

void PaintPageBackground(QPainter& p, const UiServices& services, const QImage& background, const QRect& rect) {
  const GlobalSettings* g = services.gVar;
  p.fillRect(rect, ToQColor(g ? g->clrPopWndBkg : Rgb(6, 6, 7)));
  if (!background.isNull()) p.drawImage(QPoint(0, 0), background);
  p.setPen(ToQColor(g ? g->clrPopWndFrame : Rgb(35, 35, 35)));
  p.drawRect(rect.adjusted(0, 0, -1, -1));
}

void DrawLabel(QPainter& p, const QRect& r, const QString& text, Colour colour, Qt::Alignment horizontal) {
  if (text.isEmpty() || r.width() <= 0) return;
  p.setPen(ToQColor(colour));
  const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

QImage MousePageBackground(const UiServices& services, const QRect& page_rect) {
  const QImage main = LoadSkinImage(services.skin, "main_nr.png");
  if (!main.isNull()) return PageBackground(services.skin, main, page_rect);
  QImage plain(page_rect.size(), QImage::Format_ARGB32_Premultiplied);
  plain.fill(ToQColor(services.gVar ? services.gVar->clrPopWndBkg : Rgb(6, 6, 7)));
  return plain;
}

}  // namespace nimbrel
