// The mouse description: section MS of cfg.ini (identity, options, lighting
// slots, gun tables, DPI-lock menu) and one SensorCfg per SENSOR_n section
// (DPI levels, modes, report rates, default keys, marks on the picture).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/global_settings.h"
#include "descriptions/key_info.h"
#include "descriptions/sensor_tables.h"

namespace nimbrel {

inline constexpr int kSensorSlots = 9;
inline constexpr int kMouseModes = 3;
inline constexpr int kMaxMouseKeys = 21;
inline constexpr int kMaxMarks = 21;
inline constexpr int kMouseLedSlots = 15;
inline constexpr int kLedSlotColours = 8;
inline constexpr int kMaxPickColours = 15;
inline constexpr int kGunCount = 7;
inline constexpr int kGunModes = 3;
inline constexpr int kMaxSnipMenu = 15;
inline constexpr int kMaxLodLevels = 8;
inline constexpr int kLedParamCount = 20;
inline constexpr int kMaxLedRecordIndex = 13;  // LedParam value 0 names a lighting record 0..13

using MouseKeyTable = std::array<KeyInfo, kMaxMouseKeys>;
using MouseKeyTables = std::array<MouseKeyTable, kMouseModes>;

// One SENSOR_n section.
struct SensorCfg {
  std::int32_t Sensor = 0;  // 0: empty slot
  int nDM = 6;              // DPI levels shown and stored, 1..10
  int nDefLevel = -1;       // default current level, -1 none
  std::array<std::int32_t, kMaxDpiLevels> dpi{};
  std::array<std::uint32_t, kMaxDpiLevels> dc = kDefaultDpiColours;
  int nDPIH = 10;
  int nModeNum = 3;  // MDNUM / 3
  int nKeyNum = 7;   // KM / 2, 1..21
  MouseKeyTables keys{};
  int nKeyY = 35;
  int nKeyH = 6;
  int nMouseX = 360;
  int nMouseY = 50;
  std::array<int, kMouseModes> DR = {0x500, 0x500, 0x500};  // hexadecimal-coded Hz
  std::array<int, 4> RATE = {0x125, 0x250, 0x500, 0x1000};
  std::uint32_t KeyMask = 0;
  std::array<Rect, kMaxMarks> marks{};
  int nMarkNum = 0;
  bool bRejected = false;  // MDNUM or KM was wrong: keys and marks stay empty

  // The rectangle of key i on the key page.
  Rect KeyRow(int i) const { return Rect{45, nKeyY + i * (nKeyH + 25), 224, nKeyY + i * (nKeyH + 25) + 25}; }
};

// A mouse lighting effect slot: 16 words.
struct MouseLedSlot {
  std::array<std::int32_t, 16> w{};
  bool enabled() const { return w[0] != 0; }
  int preview() const { return w[1]; }
  int effect() const { return w[2]; }
  bool hasSpeed() const { return w[3] != 0; }
  bool hasBrightness() const { return w[4] != 0; }
  bool hasDirection() const { return w[5] != 0; }
  bool hasOption() const { return w[6] != 0; }
  int colourCount() const { return w[7]; }  // 0..8
  std::uint32_t colour(int i) const { return static_cast<std::uint32_t>(w[8 + i]); }
};

struct PickColourEntry {
  std::uint32_t clr = 0;  // 0x00BBGGRR
  std::uint8_t code = 0;
};

enum class LedVariant { A, B, C, D };

struct MouseDescription {
  // Identity.
  int VID = 0x258A;
  int PID = 0;
  std::string USBString;  // up to 29 characters
  // Options, in the order of the section.
  int Pop = 0;
  int PopByte1 = 0;
  std::uint32_t LedMask = 0;
  int ShowEffect = 0;
  int DpiRGB = 1;
  int DpiColorByte = 0;
  int ShowDpiColor = 1;
  int ShowDpiCheck = 1;
  int ShowUsbRate = 1;
  int AlwaysHideUsbRate = 0;
  int ShowXY = 1;
  int LedOffVal = 0;
  int RgbSW = 1;
  int HideDpiSw = 0;
  int ShowReportSw = 0;
  int MarkUsbRate = 0;
  int EffectNum = 0;  // 0..15
  int ShowReaction = 0;
  int ShowOneStream = 0;
  int ShowPUBGMenu = 1;
  int ShowPUBGMode1 = 0;
  int ShowLED = 255;
  int ShowSYS = 1;
  int bAutoSwitch = 0;  // AutoSw
  int ShowOnlyModeString = 0;
  int ApplyMode = -1;
  int ApplyAllLed = 0;
  int SyncModeAfterApply = 0;
  int DpiJump = 0;
  int ShowKeySnip = 0;
  int ShowMv = 0;
  int ShowDpiMin = 0;
  int MsMoveSpeed = 0;
  int EnhancePrecision = -1;
  std::uint32_t LOD = 0;  // low byte: level count (0..8), second byte: default level
  std::uint32_t LODVal = 0xECA86420;
  std::uint32_t LODShowVal = 0xECA86420;
  int LODType = 0;
  std::array<std::uint8_t, 3> RGBIndex = {0, 1, 2};
  std::array<std::uint8_t, 3> DPIRGBIndex = {0, 1, 2};
  std::vector<std::uint8_t> DebounceUi;  // up to 12, empty: none
  std::vector<std::uint8_t> DebounceHw;
  int DefDebounce = 3;
  int ShootSpeed = 1;
  int ShootFudu = 1;
  int Shoot3Fire = 1;
  std::array<std::uint32_t, 7> clrEffectTail = {0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00,
                                                0xFF0080, 0x6A03FA, 0x03C6FA};
  std::array<std::uint8_t, 3> KeySwVk{};        // hex codes, 0 = none
  std::array<std::uint8_t, 3> KeySwVkMatrix{};  // their matrix positions
  int KbIC = 2561;                              // 2561 Tarn, 2562 Olm
  std::uint32_t clrChijiBkg = 0x9D6A04;
  std::uint32_t clrDpiMark = 0x0000FF;
  std::uint32_t ShowEx = 0x010101;  // byte m non-zero: extra functions in mode m
  std::array<std::uint32_t, 6> ExKey{};
  std::uint32_t ScrollKey = 0xFFFFFFFF;  // two wheel slots in the low bytes; all bits: none
  std::array<MouseLedSlot, kMouseLedSlots> ledSlots{};
  LedVariant ledVariant = LedVariant::D;
  std::array<std::uint32_t, kLedParamCount> LedParam{};
  int nLedParam = 0;  // numbers given, 0: none
  std::array<std::uint32_t, kLedParamCount> LedParam2{};
  int nLedParam2 = 0;
  std::uint32_t DpiSW = 0x0201;  // packed bytes, low byte first
  std::uint32_t DpiSW2 = 0x0201;
  bool bSnipMenu = false;  // SnipMenu byte 0: DPI-lock menu (and DPILK)
  std::vector<std::uint8_t> SnipMenu;  // the menu entries, at most 15
  std::vector<PickColourEntry> PickColor;
  std::array<std::uint32_t, kGunCount> GunColor = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                   0xFF00FF, 0x00FFFF, 0xFFFFFF};
  std::array<std::uint8_t, kGunCount * kGunModes> GunValue = {13, 40, 10, 11, 45, 10, 11, 41, 10, 11, 0,
                                                              10, 12, 44, 10, 12, 0,  10, 8,  0,  8};
  std::vector<std::uint32_t> ShowUsbRateForPUBG;  // up to 4
  int Sensor = 0x3050;  // the sensor the description is made for
  std::uint32_t dwCustomKey = 0;  // Param of the last custom key (kind 8 id 173) read

  // The combo's keyboard identity, read when KeySwVk names a key.
  int KbVID = 0;
  int KbPID = 0;

  // The LOD level count, 0 when lift-off is not supported.
  int LodLevels() const { return static_cast<int>(LOD & 0xFF); }
  int LodDefault() const { return static_cast<int>((LOD >> 8) & 0xFF); }
  bool HasKeySwitch() const { return KeySwVk[0] || KeySwVk[1] || KeySwVk[2]; }
};

// The built-in lighting slots of a variant (before any LedOpt override).
LedVariant MouseLedVariant(int nMsFw);
std::array<MouseLedSlot, kMouseLedSlots> BuiltInMouseLedSlots(LedVariant variant, int ShowReaction,
                                                              int ShowOneStream);

}  // namespace nimbrel
