// The keyboard apply (first family) as named steps: the configuration block
// read and cleared, the effect colour table, the LED matrices of the colour
// groups, the macro pages and the key matrix, then the configuration block
// filled from the profile. What the steps share is one KeyboardApply;
// ApplyRunner runs them.
#pragma once

#include <optional>
#include <span>

#include "devices/models/apply_runner.h"
#include "devices/models/dev_tarn.h"

namespace nimbrel {

struct KeyboardApply {
  KeyboardApply(CDevTarn& dev, const ProfileRecord& profile, const KbApplyIo& io, ApplyFlags flags);

  CDevTarn& dev;
  const ProfileRecord& profile;
  CDrvTarn* drv;       // none: every transfer fails
  MacroList* macros;   // the apply's own copies; none: no macros
  const KeyboardDescription& Kb;
  const ApplyFlags flags;
  const bool debug;    // the log shows every block
  const bool per_key;  // the current effect lights each key in its group's colour
  int first_pair = 0;  // the LED matrix pairs sent: [first_pair, last_pair)
  int last_pair = 0;

  keyboard::TarnConfig block{};  // the configuration block, read then filled
  KbMatrixBuild build;           // the key matrix and the macro pages
  int pages = 0;                 // macro pages in use
  std::optional<keyboard::TarnMatrix> on_device;  // the keyboard's own key matrix (SyncKB)
  keyboard::TarnMatrix wire{};   // the key matrix as sent
};

std::span<const ApplyStep<KeyboardApply>> KeyboardSteps();

}  // namespace nimbrel
