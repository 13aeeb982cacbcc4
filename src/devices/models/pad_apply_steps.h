// The pad apply as named steps: read the pad's general data, fill in the
// profile's current effect, send it back. ApplyRunner runs them.
#pragma once

#include <span>

#include "devices/models/apply_runner.h"
#include "devices/models/dev_pad.h"

namespace nimbrel {

// What the pad apply's steps share.
struct PadApply {
  const CDevPad& dev;
  const ProfileRecord& profile;
  CDrvPad& drv;
  pad::General read{};     // as the pad gave it (zeros when that failed and the apply goes on)
  pad::General general{};  // as it is sent
};

std::span<const ApplyStep<PadApply>> PadSteps();

}  // namespace nimbrel
