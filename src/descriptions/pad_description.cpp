/*
 * Reads section PAD of cfg.ini into a PadDescription: the plain keys go through the shared key
 * table, then the LedParam list is read on its own.
 */
#include "descriptions/pad_description.h"

#include "descriptions/description_keys.h"
#include "descriptions/description_values.h"

namespace nimbrel {

namespace {

using PadKey = DescriptionKey<PadDescription>;
using PD = PadDescription;
using KK = KeyKind;

// LedParam has no member pointer here; its numbers are stored by ReadPadDescription.
const PadKey kPadKeys[] = {
    {"VID", KK::kNumber, &PD::VID, 0},
    {"PID", KK::kNumber, &PD::PID, 0},
    {"ShowEffect", KK::kNumber, &PD::ShowEffect, 0},
    {"LedMask", KK::kNumber, &PD::LedMask, 0},
    {"ptPadDlg", KK::kPoint, &PD::ptPadDlg},
    {"LedParam", KK::kHexNumbers},
    {"ptEft1", KK::kPoint, &PD::ptEft1},
    {"ptEft2", KK::kPoint, &PD::ptEft2},
    {"EftGridW", KK::kNumber, &PD::EftGridW, 16},
};

}  // namespace

std::span<const DescriptionKey<PadDescription>> PadSectionKeys() { return kPadKeys; }

void ReadPadDescription(const IniFile& cfg, UserPrompts& prompts, PadDescription& pad) {
  // The reset makes any key absent from the section keep its struct default instead of a value
  // from an earlier read.
  pad = PadDescription{};
  DescriptionSection s(cfg, "PAD", prompts, "ReadPadDescription");
  ReadPlainKeys(s, PadSectionKeys(), pad);
  // Up to 20 hexadecimal numbers; without the key LedParam stays empty from the reset.
  if (const auto l = s.List("LedParam", 16, 20)) pad.LedParam = *l;
}

}  // namespace nimbrel
