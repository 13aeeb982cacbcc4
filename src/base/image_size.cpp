#include "base/image_size.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace nimbrel {
namespace {

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Larger than any skin picture could sensibly be; guards the int conversion.
constexpr std::uint32_t kMaxSide = 1u << 20;

}  // namespace

std::optional<ImageSize> ReadImageSize(std::span<const std::uint8_t> b) {
  // PNG: signature, then the first chunk is IHDR: length (4), type (4),
  // width (4), height (4).
  if (b.size() >= 24 && std::memcmp(b.data(), kPngSignature, 8) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
    const std::uint32_t w = Be32(b, 16), h = Be32(b, 20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
  }
  // BMP: "BM", file header (14 bytes), then the info header: its size (4),
  // width (int32), height (int32, negative for top-down rows).
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    const std::int32_t w = static_cast<std::int32_t>(Le32(b, 18));
    const std::int32_t h = static_cast<std::int32_t>(Le32(b, 22));
    const std::uint32_t aw = static_cast<std::uint32_t>(std::abs(static_cast<long long>(w)));
    const std::uint32_t ah = static_cast<std::uint32_t>(std::abs(static_cast<long long>(h)));
    if (w <= 0 || aw > kMaxSide || ah == 0 || ah > kMaxSide) return std::nullopt;
    return ImageSize{static_cast<int>(aw), static_cast<int>(ah)};
  }
  return std::nullopt;
}

std::optional<ImageSize> ReadImageSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint8_t header[32] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return ReadImageSize(std::span<const std::uint8_t>(header, static_cast<std::size_t>(in.gcount())));
}

}  // namespace nimbrel
