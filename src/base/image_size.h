// The width and height of a skin image from its header alone (PNG: the IHDR
// chunk, big-endian; BMP: the info header, little-endian), so that the data
// checker can compare pictures without decoding them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace nimbrel {

struct ImageSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Nothing when the bytes are neither a PNG nor a BMP header, or are cut short.
std::optional<ImageSize> ReadImageSize(std::span<const std::uint8_t> bytes);
std::optional<ImageSize> ReadImageSize(const std::filesystem::path& path);

}  // namespace nimbrel
