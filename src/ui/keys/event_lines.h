// The lines of the two editors' event lists and their records: a macro's
// events become press, release, delay, move and scroll lines; a bullet's
// become step, delay, fire, press and release lines. Both ways, plus the
// label each line shows. Plain C++, so the conversions are checked without
// a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/key_context.h"
#include "model/macro_limits.h"
#include "model/macro_record.h"

namespace nimbrel {

// ---- macros (MacroLine: kind 0 release, 1 press, 2 delay, 3 move, 4 scroll)
std::vector<MacroLine> MacroToLines(const StMacro& m);
// Lines back into the events: a delay line after an event is its delay;
// at most 171 events are written and the rest of the area is zeroed. A key
// line of code 0 logs "Capture keycode=0".
void LinesToMacro(const std::vector<MacroLine>& lines, StMacro& m);
std::string MacroLineLabel(const MacroLine& line, const KeyContext& names);
// The name of an event code: a key's name, a mouse event's text.
std::string EventCodeName(std::uint8_t code, const KeyContext& names);

// ---- bullets
struct BulletLine {
  enum Kind { kStep = 0, kDelay = 1, kFire = 2, kPress = 3, kRelease = 4 };
  int kind = kStep;
  std::uint32_t value = 0;  // step X | Y << 8 (signed bytes); ms; fire: code | hold << 16; key code
};
std::vector<BulletLine> BulletToLines(const StMacro& b);
// Adjacent delay lines are merged (values added) first; then each line
// becomes an event, a following delay line its delay, up to 170 events.
void MergeDelayLines(std::vector<BulletLine>& lines);
void LinesToBullet(std::vector<BulletLine> lines, StMacro& b);
std::string BulletLineLabel(const BulletLine& line, std::uint8_t fire_code, const KeyContext& names);

}  // namespace nimbrel
