/*
 * Builds the window's inside from a picture and a colour key as a one-bit mask, then turns that
 * mask into a QRegion.
 */
#include "ui/main/window_shape.h"

#include <QBitmap>
#include <QPainter>
#include <algorithm>

namespace nimbrel {

QImage ColourKeyMask(const QImage& image, Colour key) {
  // Colour holds red in its low byte, then green, then blue.
  const int kr = key & 0xFF, kg = (key >> 8) & 0xFF, kb = (key >> 16) & 0xFF;
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(QColor(kr, kg, kb));
  {
    QPainter p(&flat);
    p.drawImage(0, 0, image);
  }
  // Only the upper bound needs capping, since a lower bound below 0 lets every value through; a
  // key red of 250 accepts 240 to 255.
  auto within = [](int v, int k) { return v >= k - kColourKeyTolerance && v <= std::min(255, k + kColourKeyTolerance); };
  QImage mask(image.size(), QImage::Format_Mono);
  mask.setColor(0, qRgb(255, 255, 255));
  mask.setColor(1, qRgb(0, 0, 0));
  mask.fill(0);
  for (int y = 0; y < flat.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
    uchar* out = mask.scanLine(y);
    for (int x = 0; x < flat.width(); ++x) {
      const QRgb c = line[x];
      const bool keyed = within(qRed(c), kr) && within(qGreen(c), kg) && within(qBlue(c), kb);
      // Format_Mono keeps the leftmost pixel in the top bit: x = 10 sets byte 1, bit 0x20. Index 1
      // is black, the inside.
      if (!keyed) out[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
  }
  return mask;
}

QRegion ColourKeyRegion(const QImage& image, Colour key) {
  // QBitmap takes colour 1 (black) as set.
  return QRegion(QBitmap::fromImage(ColourKeyMask(image, key)));
}

}  // namespace nimbrel
