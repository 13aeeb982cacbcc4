// PNG files that load fast: the window decodes its skin images at start-up,
// and libpng undoes a row filter per byte. Every row is stored unfiltered
// (deflate still packs the flat areas of a skin well), and an image whose
// pixels are all opaque is stored without its alpha channel.
#pragma once

#include <QImage>
#include <QByteArray>

namespace skingen {

// The PNG stream of img (any format; stored as 8-bit RGB or RGBA).
QByteArray EncodeFastPng(const QImage& img);

}  // namespace skingen
