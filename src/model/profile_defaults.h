// What the profile store and the exchange files ask of a device's model:
// the defaults of its section of a profile, and where a mode's keys are kept.
// The device models answer it; the model layer never sees a device.
#pragma once

#include "model/profile_record.h"

namespace nimbrel {

class ProfileDefaults {
 public:
  virtual ~ProfileDefaults() = default;
  // Fills the device's section of the profile with its defaults.
  virtual void ResetProfile(ProfileRecord& profile) = 0;
  // The keys of a mode's key set; mode -1 is the current mode, set -1 the
  // mode's active set. None for anything out of range, and for devices
  // without mouse key sets.
  virtual MouseKeySet* GetKeyTable(ProfileRecord& profile, int mode, int set) = 0;
};

}  // namespace nimbrel
