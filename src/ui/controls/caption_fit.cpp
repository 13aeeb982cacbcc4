/*
 * Fits translated captions into CPngBtn buttons drawn for shorter English text. ShrunkToFit lowers
 * the font's pixel size one step at a time against QFontMetrics widths. FitCaption, FitLabel and
 * PlaceCaptionAfterGlyph each choose a text rectangle and format on the button and fall back to
 * that shrinking. SizeRowToCaptions resizes a whole row. It rebuilds each face with StretchFace
 * and cuts the button's background again from the owner's image, so the slice matches the button's
 * new place.
 */
#include "ui/controls/caption_fit.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/controls/png_btn.h"

namespace nimbrel {

namespace {

constexpr int kCaptionMargin = 4;  // each side of a caption on a button face
constexpr int kRoundedEnd = 6;     // the corners of a button face kept when it is stretched

// A font set in points reports pixelSize -1, and 15 px is then taken as the starting step.
int PixelSize(const QFont& f) { return f.pixelSize() > 0 ? f.pixelSize() : 15; }

int TextWidth(const QFont& f, const QString& text) { return QFontMetrics(f).horizontalAdvance(text); }

// The font, stepped down until text fits in room (or the smallest step).
QFont ShrunkToFit(QFont f, const QString& text, int room) {
  int px = PixelSize(f);
  while (px > kMinCaptionPx && TextWidth(f, text) > room) f.setPixelSize(--px);
  return f;
}

// The image made width wide: the rounded ends kept, the middle stretched or
// narrowed.
QImage StretchFace(const QImage& image, int width) {
  // The image is returned unchanged when null, already that width, or too narrow to keep both
  // 6-pixel ends.
  if (image.isNull() || width == image.width() || width < 2 * kRoundedEnd) return image;
  // cap shrinks for images narrower than 12 pixels, so the two ends never overlap.
  const int cap = std::min(kRoundedEnd, image.width() / 2);
  QImage out(width, image.height(), QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  // Source mode copies the pixels, alpha included, instead of blending them over the fill.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(0, 0), image, QRect(0, 0, cap, image.height()));
  // The middle is scaled into width - 2 * cap: an 80-pixel face made 120 wide keeps 6 pixels at
  // each end and stretches its 68-pixel middle to 108.
  p.drawImage(QRect(cap, 0, width - 2 * cap, image.height()), image,
              QRect(cap, 0, image.width() - 2 * cap, image.height()));
  p.drawImage(QPoint(width - cap, 0), image, QRect(image.width() - cap, 0, cap, image.height()));
  return out;
}

}  // namespace

void FitCaption(CPngBtn& b) {
  if (b.Caption().isEmpty()) return;
  // The room is the caption rectangle less 4 pixels each side; an empty caption keeps its font.
  b.setFont(ShrunkToFit(b.font(), b.Caption(), b.CaptionRect().width() - 2 * kCaptionMargin));
}

void FitLabel(CPngBtn& b, int text_x, int right, int max_height) {
  // The button grows to reach right but never shrinks; room is what lies after text_x.
  const int width = std::max(b.width(), right - b.x());
  const int room = width - text_x;
  const QFontMetrics metrics(b.font());
  int height = b.height();
  int format = Qt::AlignVCenter | Qt::AlignLeft;
  if (metrics.horizontalAdvance(b.Caption()) > room) {
    // The height of 1000 is just a tall box for measuring the wrapped text.
    const QRect two = metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, b.Caption());
    // Wrapping is taken only for at most two lines, within max_height, and when no line is wider
    // than room.
    if (two.height() <= 2 * metrics.lineSpacing() && two.height() <= max_height && two.width() <= room) {
      // The first line beside the box, the second below it.
      height = std::max(height, two.height());
      format = Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap;
    } else {
      b.setFont(ShrunkToFit(b.font(), b.Caption(), room));
    }
  }
  b.resize(width, height);
  b.SetTextRect(QRect(text_x, 0, room, height));
  b.SetTextFormat(format);
}

void PlaceCaptionAfterGlyph(CPngBtn& b, int glyph_right) {
  if (b.Caption().isEmpty()) return;
  // A 100-pixel button with a 60-pixel caption centres it at 20. With glyph_right 24 that
  // overlaps, so the caption moves into 24..96 (100 - 24 - 4 = 72 wide).
  const int centred_left = (b.width() - TextWidth(b.font(), b.Caption())) / 2;
  if (centred_left >= glyph_right) return;
  b.SetTextRect(QRect(glyph_right, 0, b.width() - glyph_right - kCaptionMargin, b.height()));
  b.SetTextFormat(Qt::AlignCenter);
  b.setFont(ShrunkToFit(b.font(), b.Caption(), b.width() - glyph_right - kCaptionMargin));
}

void SizeRowToCaptions(const std::vector<CPngBtn*>& row, int left, int gap, int right, const QImage& owner_bkg) {
  std::vector<CPngBtn*> buttons;
  for (CPngBtn* b : row)
    if (b) buttons.push_back(b);
  if (buttons.empty()) return;
  const int n = static_cast<int>(buttons.size());
  // The room excludes the n - 1 gaps. needed is the caption width plus a 4-pixel margin and a
  // 6-pixel end on each side, so a 50-pixel caption needs 70.
  const int room = right - left - gap * (n - 1);
  std::vector<int> needed, widths;
  int sum_needed = 0, sum_widths = 0;
  for (CPngBtn* b : buttons) {
    needed.push_back(TextWidth(b->font(), b->Caption()) + 2 * kCaptionMargin + 2 * kRoundedEnd);
    widths.push_back(std::max(b->width(), needed.back()));
    sum_needed += needed.back();
    sum_widths += widths.back();
  }
  // When every button at its own width (at least what it needs) fits in the row, the widths are
  // kept.
  if (sum_widths > room) {
    // Not every button keeps its image's width: each gets what its caption
    // needs and an equal share of what is left.
    if (sum_needed > room) {
      for (CPngBtn* b : buttons) FitCaption(*b);
      return;
    }
    // With room 300 and needs 80, 90 and 100, the share is 10 and the widths become 90, 100 and
    // 110. Integer division can leave up to n - 1 pixels unused at the right.
    const int share = (room - sum_needed) / n;
    for (int i = 0; i < n; ++i) widths[static_cast<std::size_t>(i)] = needed[static_cast<std::size_t>(i)] + share;
  }
  int x = left;
  for (int i = 0; i < n; ++i) {
    CPngBtn* b = buttons[static_cast<std::size_t>(i)];
    const int w = widths[static_cast<std::size_t>(i)];
    if (w != b->width()) {
      b->SetImages(StretchFace(b->ImageFor(CPngBtn::Look::Normal), w), StretchFace(b->ImageFor(CPngBtn::Look::Over), w),
                   StretchFace(b->ImageFor(CPngBtn::Look::Down), w));
      b->setGeometry(x, b->y(), w, b->height());
      if (!owner_bkg.isNull()) b->SetBackground(CropImage(owner_bkg, x, b->y(), w, b->height()));
    } else if (x != b->x()) {
      b->move(x, b->y());
      if (!owner_bkg.isNull()) b->SetBackground(CropImage(owner_bkg, x, b->y(), w, b->height()));
    }
    x += w + gap;
  }
}

void SetBackgroundCaptionColours(CPngBtn& b, const GlobalSettings& g) {
  b.SetTextColours(g.clrTxt, g.clrTxtOv, g.clrTxtDn);
}

}  // namespace nimbrel
