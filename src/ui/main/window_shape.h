// The main window's shape from its background and the colour key (clrMask):
// the picture is flattened onto the key colour (transparent parts take it),
// and every pixel whose red, green and blue each lie within 10 of the key's
// (the upper bound at most 255) is outside the window.
#pragma once

#include <QImage>
#include <QRegion>

#include "descriptions/global_settings.h"

namespace nimbrel {

inline constexpr int kColourKeyTolerance = 10;

// The inside as a mask image (Format_Mono, 1 = inside), built on scan lines.
QImage ColourKeyMask(const QImage& image, Colour key);
QRegion ColourKeyRegion(const QImage& image, Colour key);

}  // namespace nimbrel
