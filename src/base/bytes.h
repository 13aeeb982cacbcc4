// Explicit little-endian access to byte buffers: every file and wire format
// of the program is little-endian, whatever the host is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nimbrel {

inline std::uint16_t GetLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// A little-endian field stored inside a fixed-layout record. It has the
// size and alignment of its bytes, so records keep their exact layout and
// read the same on any host.
template <typename T>
struct Le {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4, "16 or 32 bit fields only");
  std::uint8_t b[sizeof(T)];

  T get() const {
    if constexpr (sizeof(T) == 2) return static_cast<T>(GetLe16(b));
    else return static_cast<T>(GetLe32(b));
  }
  void set(T v) {
    if constexpr (sizeof(T) == 2) PutLe16(b, static_cast<std::uint16_t>(v));
    else PutLe32(b, static_cast<std::uint32_t>(v));
  }
  operator T() const { return get(); }
  Le& operator=(T v) {
    set(v);
    return *this;
  }
};
using le16 = Le<std::uint16_t>;
using le32 = Le<std::uint32_t>;
using lei32 = Le<std::int32_t>;

static_assert(sizeof(le32) == 4 && alignof(le32) == 1);

}  // namespace nimbrel
