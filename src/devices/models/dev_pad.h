// CDevPad: the pad model. It owns the pad section of every profile; a reset
// gives every effect record the pad's default timing, brightness, direction
// and colours, then the LedParam numbers of the description pick the effect.
#pragma once

#include "base/pacer.h"
#include "devices/hid/drv_pad.h"
#include "devices/hid/pad_protocol.h"
#include "devices/models/hid_dev.h"

namespace nimbrel {

class CDevPad : public CHidDev {
 public:
  using CHidDev::CHidDev;

  int FamilyConstant() const override { return 1; }
  int KeypadEnterMatrixInx() const override { return 1; }
  void ResetProfile(ProfileRecord& profile) override;
  // Apply_PAD_STD with the model's driver when the pad family is 40; 0
  // otherwise.
  int Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) override;

  // Sends the current effect as the pad's general data; 1 done, 0 failed.
  // Every apply sends the whole general data, whatever the flags.
  int Apply_PAD_STD(const ProfileRecord& profile, CDrvPad* drv, Pacer* pacer, EventSink* progress_sink);
  // The general data for the profile's current effect over the data read.
  pad::General FillGeneral(const ProfileRecord& profile, const pad::General& read) const;
};

inline constexpr std::array<std::uint32_t, kPadEffectColours> kPadResetColours = {
    0x0000FF, 0xFF0000, 0x00FF00, 0xFF0080, 0x03C6FA, 0x6A03FA, 0xFFFFFF};

}  // namespace nimbrel
