// The default-key lines of the mouse ("K%d_%d" = key, mode): four
// hexadecimal numbers kind, code, parameter and matrix index. Shared by the
// SENSOR_n sections of cfg.ini and the PRO%d sections of ProCfg.ini.
#pragma once

#include "descriptions/description_values.h"
#include "descriptions/mouse_description.h"

namespace nimbrel {

// Converts one line's numbers into a KeyInfo, with the messages of a bad
// hardware or extra-function index. Custom keys (kind 8 id 173) set
// ms.dwCustomKey.
KeyInfo MouseKeyFromLine(std::uint32_t kind, std::uint32_t code, std::uint32_t param, std::uint32_t matrix,
                         MouseDescription& ms, DescriptionSection& section);

// Reads the keys of modes 1..3. With key_num > 0, a mode that has keys but
// fewer than key_num gives "Key num to small". A mode after the first
// without keys takes a copy of mode 1.
void ReadMouseKeyLines(DescriptionSection& section, MouseDescription& ms, int key_num, MouseKeyTables& keys);

}  // namespace nimbrel
