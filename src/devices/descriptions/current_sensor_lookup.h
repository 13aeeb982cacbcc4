// The current sensor of the descriptions as key conversion sees it: its DPI
// list with the DPI-lock codes, none while no sensor slot is current.
#pragma once

#include <algorithm>
#include <optional>

#include "devices/descriptions/device_descriptions.h"
#include "model/key_context.h"

namespace nimbrel {

class CurrentSensorLookup : public SensorLookup {
 public:
  // The descriptions must outlive the lookup; it follows set_cur_sensor.
  explicit CurrentSensorLookup(const DeviceDescriptions& d) : d_(d) {}

  std::optional<SensorLevels> CurrentSensorLevels() const override {
    const SensorDpiEntry* e = d_.pSensorCfg() ? d_.CurrentSensorEntry() : nullptr;
    if (!e) return std::nullopt;
    const auto n = static_cast<std::size_t>(std::clamp(e->nCount, 0, kMaxSensorDpi));
    return SensorLevels{{e->dpi.data(), n}, {e->lk.data(), n}};
  }

 private:
  const DeviceDescriptions& d_;
};

}  // namespace nimbrel
