// What a child page of the main window shows under its controls: the main
// background under the page with ClrPopWndBkg laid over it at PopWndTrans
// (PageBackground). A page keeps this rather than the image itself: it
// holds the main background shared with the window (no pixels of its own),
// and with the usual opaque overlay not even that, and paints its part of
// it. Hidden pages then cost nothing for their backgrounds.
#pragma once

#include <QImage>
#include <QRect>

#include "ui/controls/skin.h"

class QPainter;

namespace nimbrel {

class PageBackdrop {
 public:
  PageBackdrop() = default;
  // main: the main background (when absent, the overlay alone); on_main:
  // the page's place on it.
  PageBackdrop(const SkinContext& ctx, const QImage& main, const QRect& on_main);
  // Over the skin's main background ("main_nr.png"), which is read only when
  // the overlay lets it show through.
  static PageBackdrop OverMainBackground(const SkinContext& ctx, const QRect& on_main);
  // The same backdrop for the page at another place.
  PageBackdrop MovedTo(const QRect& on_main) const;

  // The backdrop as an image of the page's size (PageBackground), for
  // controls that cut their own backgrounds from it.
  QImage Image() const;
  // Draws the backdrop at (0, 0).
  void Paint(QPainter& p) const;

 private:
  bool present_ = false;
  QImage main_;  // kept only when the overlay lets it show through
  QRect on_main_;
  QColor overlay_;
};

}  // namespace nimbrel
