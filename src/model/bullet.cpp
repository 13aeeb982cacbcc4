/*
 * Builds bullet macros and packs or unpacks their step words. MakeBullet fills a zeroed StMacro,
 * then appends fire and step events through put, which stops at kBulletMaxEventsWalked.
 */
#include "model/bullet.h"

#include <algorithm>

namespace nimbrel {

std::uint16_t BulletStep(int x, int y) {
  // Each value is clamped before it is narrowed, so -200 becomes -127 and is stored as 0x81.
  const auto byte = [](int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(v, -127, 127))); };
  // X goes in the low byte and Y in the high byte, so BulletStep(3, -2) = 0xFE03.
  return static_cast<std::uint16_t>(byte(x) | (byte(y) << 8));
}

// The casts to int8_t sign-extend, so 0xFE03 reads back as x = 3 and y = -2.
int BulletStepX(std::uint16_t state) { return static_cast<std::int8_t>(state & 0xFF); }
int BulletStepY(std::uint16_t state) { return static_cast<std::int8_t>(state >> 8); }

StMacro MakeBullet(int count, std::string_view name, std::uint16_t hold, std::uint32_t step_delay,
                   std::uint16_t step, bool fire_once, TimeIdMaker& ids, const MacroList& bullets) {
  StMacro m = ZeroMacro();
  m.magic = kMacroMagic;
  m.MacroID = NewMacroId(ids, bullets);
  m.auto_delay = kBulletFireCode;
  m.SetName(name);
  m.repeat_count = 1;
  int n = 0;
  auto put = [&](std::uint8_t code, std::uint16_t state, std::uint32_t delay) {
    if (n >= kBulletMaxEventsWalked) return;
    MacroEvent& e = m.events[n++];
    e.code = code;
    e.amount = 0;
    e.state = state;
    e.delay = delay;
  };
  // Each shot can add two events, so put also checks the limit; a step can then be dropped after
  // its fire event.
  for (int j = 0; j < count && n < kBulletMaxEventsWalked; ++j) {
    if (!fire_once || j == 0) put(kBulletFireCode, fire_once ? 0 : hold, 10);
    put(macro_code::kBulletStep, step, step_delay);
  }
  return m;
}

}  // namespace nimbrel
