/*
 * Looks up the current profile's mouse state for the pages, gives them read-only access to the
 * editor, and holds the shared painting rules. Each lookup starts from the store's current
 * profile. Without a store or profile, the section and mode lookups return null and the mode index
 * is 0.
 */
#include "ui/mouse/mouse_ui_common.h"

#include <QPainter>

#include <algorithm>

#include "model/profile_store.h"
#include "ui/controls/skin.h"
#include "ui/main/page.h"

namespace nimbrel {

const MouseSection* CurrentMouseSection(const UiServices& services) {
  const ProfileRecord* pro = services.store ? services.store->Current() : nullptr;
  return pro ? &pro->Mouse() : nullptr;
}

int CurrentMouseModeIndex(const UiServices& services) {
  const MouseSection* ms = CurrentMouseSection(services);
  // The stored index is clamped into 0..kProfileMouseModes-1, so an out-of-range stored value such
  // as 7 reads as the last mode.
  return ms ? std::clamp(ms->nCurMode.get(), 0, kProfileMouseModes - 1) : 0;
}

const MouseModeBlock* CurrentMouseMode(const UiServices& services) {
  const MouseSection* ms = CurrentMouseSection(services);
  return ms ? &ms->mode[static_cast<std::size_t>(CurrentMouseModeIndex(services))] : nullptr;
}

void QueryEditor(const UiServices& services, const std::function<void(const ProfileEditor&)>& ask) {
  // Without global settings or a description, ask is never called. With no current profile, the
  // editor works over the static blank record. The editor gets null for its last three arguments.
  if (!services.gVar || !services.desc) return;
  static ProfileRecord blank{};
  ProfileRecord* pro = services.store ? services.store->Current() : nullptr;
  const ProfileEditor ed(pro ? *pro : blank, *services.gVar, *services.desc, nullptr, nullptr, nullptr);
  ask(ed);
}

QFont PageFont(const UiServices* services) {
  if (services && services->skin.app_font) return *services->skin.app_font;
  // The pages' labels sit in 20-pixel bands beside 12-pixel controls.
  QFont font = ButtonFont(nullptr);
  font.setPixelSize(12);
  return font;
}

QString Tr(const UiServices& services, std::string_view id) { return QString::fromStdString(services.Text(id)); }

void PaintPageBackground(QPainter& p, const UiServices& services, const PageBackdrop& backdrop, const QRect& rect) {
  const GlobalSettings* g = services.gVar;
  // Without global settings, the fill and the frame fall back to fixed colours.
  p.fillRect(rect, ToQColor(g ? g->clrPopWndBkg : Rgb(6, 6, 7)));
  backdrop.Paint(p);
  p.setPen(ToQColor(g ? g->clrPopWndFrame : Rgb(35, 35, 35)));
  p.drawRect(rect.adjusted(0, 0, -1, -1));
}

void DrawLabel(QPainter& p, const QRect& r, const QString& text, Colour colour, Qt::Alignment horizontal) {
  if (text.isEmpty() || r.width() <= 0) return;
  p.setPen(ToQColor(colour));
  // A text a little too long for its band is drawn a pixel or two smaller
  // before it is cut with an ellipsis.
  const QFont before = p.font();
  QFont f = before;
  // Shrinks the font one pixel at a time while the text is wider than the band, stopping at 10 px;
  // a 12 px text is tried at 11 and then 10. The painter's font is restored at the end, so later
  // labels start from the page font.
  for (int px = f.pixelSize(); px > 10 && p.fontMetrics().horizontalAdvance(text) > r.width(); --px) {
    f.setPixelSize(px - 1);
    p.setFont(f);
  }
  const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
  p.setFont(before);
}

}  // namespace nimbrel
