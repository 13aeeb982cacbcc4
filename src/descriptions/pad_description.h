// The lighted mouse pad: section PAD of cfg.ini.
#pragma once

#include <cstdint>
#include <vector>

#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/global_settings.h"

namespace nimbrel {

struct PadDescription {
  int VID = 0;
  int PID = 0;
  int ShowEffect = 0;
  std::uint32_t LedMask = 0;
  Point ptPadDlg{360, 100};
  std::vector<std::uint32_t> LedParam;  // up to 20: effect, speed, brightness, direction, option
  Point ptEft1{23, 47};    // left, top of the light ring on the pad picture
  Point ptEft2{484, 372};  // right, bottom
  int EftGridW = 16;
};

// Reads section PAD.
void ReadPadDescription(const IniFile& cfg, UserPrompts& prompts, PadDescription& pad);

}  // namespace nimbrel
