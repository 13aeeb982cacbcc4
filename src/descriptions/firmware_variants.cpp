/*
 * Turns the firmware numbers into behaviour flags. The mouse number is split into its low-nibble
 * firmware line, its gun nibble and, above 255, its lighting line. The lighting layout and LED
 * table are then chosen from those fields.
 */
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

LightingLayout Lighting(bool v3, int line) {
  if (v3 || line == 0) return LightingLayout::kStandard;
  return line == 3 ? LightingLayout::kTwoLight : LightingLayout::kSingleLight;
}

LedVariant LedTable(int firmware_line, int line) {
  if (firmware_line == 2 && line == 0) return LedVariant::A;
  if (firmware_line == 3) return LedVariant::B;
  if (line == 3) return LedVariant::C;
  return LedVariant::D;
}

}  // namespace

MouseVariant DecodeMouseVariant(int nMsFw) {
  const int firmware_line = nMsFw & 0xF;
  MouseVariant v;
  v.slow_commands = firmware_line == 1;
  v.macro_layout = firmware_line == 2 ? MacroLayout::kTenEach : MacroLayout::kShared;
  v.macro_budget = firmware_line == 1 || firmware_line == 3 ? MacroBudget::kShared : MacroBudget::kTenEach;
  v.v3_general_page = firmware_line == 3;
  v.gun_capable = (nMsFw & 0xF0) != 0;
  // Key sets: the gun firmware of line 2 on the standard and both one-light
  // lines only.
  v.key_sets_switchable = nMsFw == 0x012 || nMsFw == 0x112 || nMsFw == 0x212;
  v.dpi_switch_bytes = nMsFw > 255;
  v.lighting_line = nMsFw > 255 ? nMsFw >> 8 : 0;
  v.lighting = Lighting(v.v3_general_page, v.lighting_line);
  v.led_table = LedTable(firmware_line, v.lighting_line);
  return v;
}

KeyboardVariant DecodeKeyboardVariant(int nKbFw) { return KeyboardVariant{nKbFw == kKbFwFirstFamily}; }

PadVariant DecodePadVariant(int nPadFw) { return PadVariant{nPadFw == kPadFwPad}; }

}  // namespace nimbrel
