// The current sensor's DPI values, as the key catalogue asks for them (snipe
// levels and their lock codes). The device descriptions answer it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace nimbrel {

// The DPI values of the current sensor, ascending, with the code the
// DPI-lock functions use for each value (lk, the same length).
struct SensorLevels {
  std::span<const std::int32_t> dpi;
  std::span<const std::uint8_t> lk;
};

class SensorLookup {
 public:
  virtual ~SensorLookup() = default;
  // None when no sensor is current or the current sensor has no DPI table.
  virtual std::optional<SensorLevels> CurrentSensorLevels() const = 0;
};

}  // namespace nimbrel
