/*
 * Encodes a QImage as a minimal PNG stream: the signature, then IHDR, one IDAT and IEND, each
 * chunk with a big-endian length and a zlib CRC-32. EncodeFastPng converts to ARGB32 and drops the
 * alpha channel when every pixel has alpha 255. It writes each row with filter byte 0 and deflates
 * the whole buffer at the best level. An empty array means compression failed.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace skingen {
namespace {

// Most significant byte first, the order PNG uses for all integers.
void PutBe32(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v >> 24)).append(static_cast<char>(v >> 16));
  out.append(static_cast<char>(v >> 8)).append(static_cast<char>(v));
}

// length, type, data, CRC of type and data
void PutChunk(QByteArray& out, const char (&type)[5], const QByteArray& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and data but not the length, so start marks the first byte after the
  // length.
  const qsizetype start = out.size();
  out.append(type, 4).append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.constData() + start);
  // crc32(0, nullptr, 0) yields zlib's initial CRC value, which is then extended over type and
  // data.
  PutBe32(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

QByteArray EncodeFastPng(const QImage& img) {
  const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width();
  const int h = argb.height();
  bool opaque = true;
  // The scan stops after the row holding the first pixel that is not opaque; opaque then fixes the
  // colour type, the channel count and the row layout.
  for (int y = 0; y < h && opaque; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < w; ++x) opaque = opaque && qAlpha(line[x]) == 255;
  }
  const int channels = opaque ? 3 : 4;
  // Each row: filter type 0 (none), then the samples R, G, B[, A].
  std::vector<Bytef> raw;
  // Each row is one filter byte plus w*channels samples: a 10 x 2 RGB image takes 2 * (1 + 30) =
  // 62 bytes.
  raw.reserve(static_cast<std::size_t>(h) * static_cast<std::size_t>(1 + w * channels));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      raw.push_back(static_cast<Bytef>(qRed(line[x])));
      raw.push_back(static_cast<Bytef>(qGreen(line[x])));
      raw.push_back(static_cast<Bytef>(qBlue(line[x])));
      if (!opaque) raw.push_back(static_cast<Bytef>(qAlpha(line[x])));
    }
  }
  // compressBound gives the worst-case size; compress2 sets packed_size to the bytes actually
  // written, and only those are copied into IDAT.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<Bytef> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};

  QByteArray header;
  PutBe32(header, static_cast<std::uint32_t>(w));
  PutBe32(header, static_cast<std::uint32_t>(h));
  header.append(char(8));                      // bits per sample
  header.append(char(opaque ? 2 : 6));         // colour type: RGB or RGBA
  header.append(char(0)).append(char(0)).append(char(0));  // deflate, adaptive filtering, no interlace
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", QByteArray(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packed_size)));
  PutChunk(out, "IEND", QByteArray());
  return out;
}

}  // namespace skingen
