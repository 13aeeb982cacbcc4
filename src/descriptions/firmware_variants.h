// What the firmware numbers of cfg.ini's OPT section (MsFw, KbFw, PadFw)
// change in behaviour, decoded in one place. Everything above the product
// descriptions reads these names, never the bits.
//
// MsFw is three fields in one number:
//   bits 0..3   the firmware line: 1 runs slowly (40 ms between commands,
//               PID 0x1007 when none is given), 2 keeps macros and bullets in
//               separate ten-buffer banks, 3 has the V3 general page
//   bits 4..7   non-zero: the gun firmware (two modes, gun data, the second
//               mode's report rate, gun colours)
//   bits 8..    the lighting line above 255: 1 and 2 one light, 3 two lights
#pragma once

#include "descriptions/global_settings.h"
#include "descriptions/mouse_description.h"  // LedVariant

namespace nimbrel {

// The firmware family values the program has a device for: the first
// keyboard family (KbFw), which also has its own FN and gesture tables, and
// the lighted pad (PadFw), whose lighting the apply sends. A mouse is
// configured whenever MsFw is not 0.
inline constexpr int kKbFwFirstFamily = 20;
inline constexpr int kPadFwPad = 40;

// How the apply numbers the mouse's macro buffers.
enum class MacroLayout {
  kShared,    // macros from buffer 1, bullets right after them (at most 8)
  kTenEach,   // macros in buffers 1..10, bullets in 11..20
};

// How many macros and bullets the editor lets a profile hold.
enum class MacroBudget {
  kShared,   // macros + bullets below 14, bullets below 8
  kTenEach,  // up to 10 of each
};

// Which lighting the general page carries and the lighting page offers.
enum class LightingLayout {
  kStandard,     // the effect table (V3 positions when v3_general_page)
  kSingleLight,  // one light, effects 0..4
  kTwoLight,     // two lights, one effect byte each
};

struct MouseVariant {
  bool slow_commands = false;        // 40 ms instead of 20 between commands; PID 0x1007 by default
  MacroLayout macro_layout = MacroLayout::kShared;
  MacroBudget macro_budget = MacroBudget::kTenEach;
  bool v3_general_page = false;      // V3 positions on the general page, its own effect names
  bool gun_capable = false;          // two modes, gun data, second-mode rate, gun colours and names
  bool key_sets_switchable = false;  // the user may pick key set 0..2 of a mode
  bool dpi_switch_bytes = false;     // DpiSW and DpiSW2 are read and sent
  int lighting_line = 0;             // 0: standard lights; else the line above 255
  LightingLayout lighting = LightingLayout::kStandard;
  LedVariant led_table = LedVariant::D;
  bool operator==(const MouseVariant&) const = default;
};

struct KeyboardVariant {
  bool own_key_tables = false;  // the FN and gesture tables of cfg.ini are read
  bool operator==(const KeyboardVariant&) const = default;
};

struct PadVariant {
  bool lighting_apply = false;  // the pad's lighting is sent by the apply
  bool operator==(const PadVariant&) const = default;
};

MouseVariant DecodeMouseVariant(int nMsFw);
KeyboardVariant DecodeKeyboardVariant(int nKbFw);
PadVariant DecodePadVariant(int nPadFw);

// The variants of the configured firmware numbers.
inline MouseVariant MsFwVariant(const GlobalSettings& g) { return DecodeMouseVariant(g.nMsFw); }
inline KeyboardVariant KbFwVariant(const GlobalSettings& g) { return DecodeKeyboardVariant(g.nKbFw); }
inline PadVariant PadFwVariant(const GlobalSettings& g) { return DecodePadVariant(g.nPadFw); }

}  // namespace nimbrel
