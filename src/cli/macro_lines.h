// The text form of macro events used by nimbrelctl, one event per line:
//
//   down KEY [DELAY]        press a key or mouse button, wait DELAY ms after
//   up KEY [DELAY]          release it
//   scroll-up N [DELAY]     scroll by N (0-127); scroll-down likewise
//   move-left N [DELAY]     move the pointer by N (0-127); move-right,
//                           move-up, move-down likewise
//   delay MS                add MS to the previous event's wait
//
// KEY is a letter or digit, F1-F24, a key name (Enter, Esc, Space, Tab,
// Backspace, Shift, Ctrl, Alt, LShift, RCtrl, Win, ArrowLeft, Home, Num0 ...,
// see KeyCodeFromName), vkNN for any virtual-key code 1-239 (decimal or
// 0x hex), or a mouse button: left, right, middle, forward, back. Words are
// compared without case; blank lines and lines starting with "#" are
// skipped; ";" separates lines inside one argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/macro_record.h"

namespace nimbrel::cli {

struct ParsedEvents {
  std::vector<MacroEvent> events;
  std::string error;  // empty when the text was understood
};

// Parses the text; stops at the first bad line (error names it).
ParsedEvents ParseMacroLines(std::string_view text);

// One line per event of the record, in the same form (delays appended when
// not 0).
std::vector<std::string> FormatMacroLines(const StMacro& record);
// Bullets: "fire KEY hold MS [DELAY]", "step X Y [DELAY]", "down/up KEY".
std::vector<std::string> FormatBulletLines(const StMacro& record);

std::optional<std::uint8_t> KeyCodeFromName(std::string_view name);
std::string KeyName(std::uint8_t code);

}  // namespace nimbrel::cli
