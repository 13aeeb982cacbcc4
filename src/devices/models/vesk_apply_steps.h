// The mouse apply as named steps: the keys (macro and bullet buffers, one
// key matrix per mode), debounce, then per mode its pointer settings,
// general data, lift-off and gun colours, and at the end the mode. What the
// steps share is one MouseApply; ApplyRunner runs them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "descriptions/firmware_variants.h"
#include "devices/hid/drv_vesk.h"
#include "devices/models/apply_runner.h"
#include "devices/models/dev_vesk.h"

namespace nimbrel {

struct MouseApply {
  // Reads the profile's mode and the modes to write (all of them on a
  // reset), with their log lines.
  MouseApply(CDevVesk& dev, CDrvVesk& drv, const ProfileRecord& profile, ApplyFlags flags);

  CDevVesk& dev;
  CDrvVesk& drv;
  const MouseSection& ms;
  const MouseDescription& Ms;
  const MouseVariant variant;
  const ApplyFlags flags;
  const bool go_on;     // GoWithNoDev
  const bool reset;     // a reset writes every mode
  const int mode_count; // the modes the mouse keeps
  int cur_mode = 0;     // the profile's mode, 0 when out of range
  std::vector<int> modes;  // the modes whose general data is written
  // A keys-only apply on a mouse without gun colours sends no mode data.
  bool keys_only = false;

  // The keys.
  std::array<CDevVesk::KeyMatrix, kProfileMouseModes> matrices{};
  CDevVesk::MacroBuffers buffers;
  int macro_limit = 0;   // buffers sent of each list
  int bullet_limit = 0;
  int first_bullet = 0;  // the first bullet's buffer number

  // Debounce: the hardware value to send, none when there is none.
  std::optional<std::uint8_t> debounce;

  // The mode being written.
  int mode = 0;
  mouse::GeneralPage data{};
  bool read = false;     // the general data came from the mouse
  std::uint8_t lod = 0;  // the lift-off value sent
  std::optional<std::array<std::uint32_t, 21>> gun;
  const MouseModeBlock& block() const { return ms.mode[mode]; }
  // Starts the steps of one mode.
  void StartMode(int m);
};

// In the order the apply runs them: the keys (always ending at 40 %), debounce
// (not on a keys-only apply), per mode (the same), the end.
std::span<const ApplyStep<MouseApply>> MouseKeySteps();
std::span<const ApplyStep<MouseApply>> MouseDebounceSteps();
std::span<const ApplyStep<MouseApply>> MouseModeSteps();
std::span<const ApplyStep<MouseApply>> MouseEndSteps();

}  // namespace nimbrel
