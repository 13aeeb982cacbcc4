/*
 * Paints a child page's background as its slice of the main window's background under a coloured
 * overlay. The constructor takes the overlay colour and alpha from the skin settings and keeps the
 * main image only when that alpha lets it show through. Paint draws the slice, then the overlay,
 * and Image renders Paint into a page-sized buffer. MovedTo copies everything but the rectangle.
 */
#include "ui/controls/page_backdrop.h"

#include <QPainter>
#include <algorithm>

namespace nimbrel {

PageBackdrop::PageBackdrop(const SkinContext& ctx, const QImage& main, const QRect& on_main)
    : present_(on_main.width() > 0 && on_main.height() > 0), on_main_(on_main) {
  // Without settings the overlay is a fixed dark colour at full alpha, so main_ is not kept.
  const Colour colour = ctx.settings ? ctx.settings->clrPopWndBkg : Rgb(6, 6, 7);
  overlay_ = ToQColor(colour);
  overlay_.setAlpha(std::clamp(ctx.settings ? ctx.settings->nPopWndTrans : 255, 0, 255));
  if (present_ && overlay_.alpha() < 255) main_ = main;  // shared, not copied
}

PageBackdrop PageBackdrop::OverMainBackground(const SkinContext& ctx, const QRect& on_main) {
  const bool shows_through = ctx.settings && ctx.settings->nPopWndTrans < 255;
  return PageBackdrop(ctx, shows_through ? LoadSkinImage(ctx, "main_nr.png") : QImage(), on_main);
}

PageBackdrop PageBackdrop::MovedTo(const QRect& on_main) const {
  PageBackdrop moved = *this;
  moved.on_main_ = on_main;
  moved.present_ = on_main.width() > 0 && on_main.height() > 0;
  return moved;
}

QImage PageBackdrop::Image() const {
  if (!present_) return {};
  QImage out(on_main_.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  Paint(p);
  return out;
}

void PageBackdrop::Paint(QPainter& p) const {
  if (!present_) return;
  const QRect page(QPoint(0, 0), on_main_.size());
  // on_main_ is the source rectangle on the main image, drawn at the page's origin.
  if (!main_.isNull()) p.drawImage(QPoint(0, 0), main_, on_main_);
  p.fillRect(page, overlay_);
}

}  // namespace nimbrel
