// The keyboard description: section KB (identity, lighting, colour groups),
// KBKEY (the key layout with each key's default function, matrix and LED
// position), FN (the Fn layer) and GEST (gestures) of cfg.ini.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/user_prompts.h"
#include "descriptions/global_settings.h"
#include "descriptions/key_info.h"

namespace nimbrel {

inline constexpr int kMaxKbKeys = 150;
inline constexpr int kKbLedSlots = 18;
inline constexpr int kKbLedSlotColours = 7;
inline constexpr int kMaxColourGroups = 10;
inline constexpr int kMaxOutlinePoints = 24;
inline constexpr int kFnSlots = 48;
inline constexpr int kMaxFnLines = 64;
inline constexpr int kGestures = 10;
inline constexpr int kKbConfigBlock = 136;  // the keyboard's configuration block
inline constexpr int kKbLedParamBytes = 40;  // speed and brightness of 20 effects
inline constexpr int kMaxKbEffectOffset = 60;
inline constexpr int kMaxColorIndex = 6;

// A keyboard lighting slot: word 0 effect number, words 2..6 the effect's
// capability flags, words 7..13 seven default colours.
struct KbLedSlot {
  std::array<std::int32_t, 16> w{};
  int effect() const { return w[0]; }
  std::uint32_t colour(int i) const { return static_cast<std::uint32_t>(w[7 + i]); }
};

struct ColourGroup {
  std::vector<std::uint8_t> keys;     // key ids, up to 150
  std::vector<std::uint8_t> colours;  // colour of each key: 1..8, 0 = clrVorirer
};

// A key outline that is not a rectangle (UnRectKey).
struct KeyOutline {
  int nKey = -1;
  std::vector<Point> points;  // up to 24
};

struct KeyboardDescription {
  int VID = 0;
  int PID = 0;
  std::string USBString;
  std::uint32_t LedMask = 0;
  int ShowGest = 0;
  std::uint32_t ShowEffect = 0xFFFF;
  std::uint32_t ClrKeyOv = 0;
  std::uint32_t ClrKeyDn = 0;
  std::uint32_t ClrKeyHasFunc = 0;
  int SpeedNum = 4;
  int BriNum = 4;
  int FrameKey = 1;
  int RespireType = 0;
  int PaomaType = 0;
  int MinLightEffectOFF = 0;
  std::vector<std::uint8_t> ColorfulEffect;  // up to 4
  int KbLayout = 0;
  int KbDrawType = 0;
  std::array<std::uint8_t, 5> NeonSpeed = {50, 40, 30, 20, 15};
  std::array<std::array<std::uint8_t, 3>, 3> Direct{};  // Direct1..Direct3
  std::vector<std::uint8_t> EftKeyEx;  // up to 4
  Rect rcKB{280, 180, 954, 365};
  std::vector<std::uint32_t> DefLed;  // up to 20
  KeyOutline UnRectKey;
  int LedModeSelectOffset = 4;
  int EffectBase = 1;
  int EffectOffset = 18;  // kept as read; see UsableEffectOffset
  int EffectNum = 13;     // kept as read; see UsableEffectNum
  std::array<std::uint8_t, 3> RGBIndex = {2, 1, 0};
  std::array<std::uint8_t, kKbLedParamBytes> LEDParam = {7, 35, 7, 35, 7, 35, 7, 35, 7, 35, 0, 35, 7, 35,
                                                         0, 35, 7, 35, 7, 35, 7, 35, 7, 35, 0, 35, 7, 35};
  int DefCfg = 0;
  int OurCfg = 0;
  int ColorIndex = 0;  // kept as read; see UsableColorIndex
  int VorirerIndex = 13;
  int NoColorKey = -1;  // -1 all, else at most 150
  int StartGp = 32;
  int VorirerAddr = 172;
  int VorirerGroupNum = 5;  // at most 10
  std::array<std::uint8_t, 2> CustomGp = {0, 4};
  std::uint32_t clrVorirer = 0xFFFFFF;
  std::vector<ColourGroup> groups;  // VorirerKey%d / VorirerKeyColor%d as read
  int SyncKB = 1;
  std::array<KbLedSlot, kKbLedSlots> ledSlots{};
  int MaxEftKeyIndex = 0;

  // Default keys (g_defKEY) and their count.
  std::array<KeyInfo, kMaxKbKeys> g_defKEY{};
  int nKeyNum = 0;
  // Gestures; profiles keep the first 7.
  std::array<KeyInfo, kGestures> gestures{};

  // The values kept after their warning, brought inside the buffers they
  // index: effects are counted in 18 slots, the effect area lies in the
  // 136-byte block, the colour set is 0..6.
  int UsableEffectNum() const { return EffectNum < 0 ? 0 : (EffectNum > kKbLedSlots ? kKbLedSlots : EffectNum); }
  int UsableEffectOffset() const {
    return EffectOffset < 0 ? 0 : (EffectOffset >= kKbConfigBlock ? kKbConfigBlock - 1 : EffectOffset);
  }
  int UsableColorIndex() const { return ColorIndex < 0 || ColorIndex > kMaxColorIndex ? 0 : ColorIndex; }
  // Speed and brightness of effect e (0 for an effect beyond the 20 pairs).
  std::uint8_t EffectSpeed(int e) const { return e >= 0 && e < kKbLedParamBytes / 2 ? LEDParam[2 * e] : 0; }
  std::uint8_t EffectBrightness(int e) const {
    return e >= 0 && e < kKbLedParamBytes / 2 ? LEDParam[2 * e + 1] : 0;
  }
};

// Section KB, the lighting slots, then KBKEY. Returns 1.
int ReadKeyboardDescription(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                            KeyboardDescription& kb);
// Section FN: the Fn-layer function and slot of each default key.
void ReadFnTable(const IniFile& cfg, UserPrompts& prompts, KeyboardDescription& kb);
// Section GEST: the gesture functions.
void ReadGestTable(const IniFile& cfg, UserPrompts& prompts, KeyboardDescription& kb);

// The keyboard key tables of start-up (first keyboard family): FN, and GEST
// when ShowGest is set.
void LoadKeyboardKeyTables(const IniFile& cfg, const GlobalSettings& gVar, UserPrompts& prompts,
                           KeyboardDescription& kb);

}  // namespace nimbrel
