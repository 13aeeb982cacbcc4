// Bullet macros: recoil patterns stored in StMacro records. Steps are event
// code 252 with the signed X step in the low byte of state and Y in the
// high byte; fire lines press the fire code for their hold time.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/macro_list.h"
#include "model/macro_record.h"

namespace nimbrel {

inline constexpr std::uint8_t kBulletFireCode = macro_code::kLeft;

// The state word of a step of (x, y), each clamped to -127 ... 127.
std::uint16_t BulletStep(int x, int y);
int BulletStepX(std::uint16_t state);
int BulletStepY(std::uint16_t state);

// Builds a new bullet: magic, a new id, fire code 240, loop mode 0, the name,
// repeat count 1, then per shot a fire event {240, hold (0 with fire_once),
// 10 ms} (only the first shot with fire_once) and a step event {252, step,
// step_delay}; never more than 170 events.
StMacro MakeBullet(int count, std::string_view name, std::uint16_t hold, std::uint32_t step_delay,
                   std::uint16_t step, bool fire_once, TimeIdMaker& ids, const MacroList& bullets);

}  // namespace nimbrel
