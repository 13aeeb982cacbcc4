// CDevVesk: the mouse model. It owns the mouse section of every profile:
// the defaults of a reset (keys from the default key table, the sensor's
// DPI levels and report rates, pointer values, lift-off, lighting records
// from the lighting slots and the LedParam overrides) and the change to
// another sensor.
#pragma once

#include "devices/models/hid_dev.h"

namespace nimbrel {

class CDevVesk : public CHidDev {
 public:
  using CHidDev::CHidDev;
  using CHidDev::GetKeyTable;

  int FamilyConstant() const override { return 10; }
  int KeypadEnterMatrixInx() const override { return 1; }
  void ResetProfile(ProfileRecord& profile) override;
  std::int32_t keyinfo_to_hardware_code(const KeyInfo& ki) const override;
  void SetSensor(ProfileRecord& profile, int sensor_id) override;
  MouseKeySet* GetKeyTable(ProfileRecord& profile, int mode, int set) override;
};

}  // namespace nimbrel
