// KeyInfo: the 88-byte record that says what one key or button does. It is
// stored byte for byte inside profile records, exchange files and the default
// key tables, so its layout is fixed and every multi-byte field is
// little-endian. Build one with `KeyInfo ki;` (all zero) and fill the fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/bytes.h"
#include "descriptions/global_settings.h"

namespace nimbrel {

// Function kinds: bits 24..31 of FunID.
inline constexpr std::uint32_t kKindNone = 0;
inline constexpr std::uint32_t kKindMouseButton = 1;  // ids 17..27
inline constexpr std::uint32_t kKindKey = 2;          // Modifiers, Key1, Key2
inline constexpr std::uint32_t kKindMedia = 3;        // ids 33..57
inline constexpr std::uint32_t kKindMedia2 = 4;       // the same ids as kind 3
inline constexpr std::uint32_t kKindMacro = 5;        // MacroID
inline constexpr std::uint32_t kKindSpecial = 8;      // ids 162..211, Param
inline constexpr std::uint32_t kKindHardware = 9;     // FUN_HW: Param is the device code
inline constexpr std::uint32_t kKindGunMenu = 10;     // menu entry only, never stored
inline constexpr std::uint32_t kKindExtra = 11;       // ExKey: ids 0..5, Param is the device code
inline constexpr std::uint32_t kKindBullet = 12;      // MacroID of a bullet (recoil) macro

// Kind 1: mouse button functions.
inline constexpr std::uint32_t kIdClick = 17;
inline constexpr std::uint32_t kIdMiddle = 18;
inline constexpr std::uint32_t kIdMenu = 19;  // right button
inline constexpr std::uint32_t kIdForward = 20;
inline constexpr std::uint32_t kIdBack = 21;
inline constexpr std::uint32_t kIdDoubleClick = 22;
inline constexpr std::uint32_t kIdTripleClick = 23;
inline constexpr std::uint32_t kIdScrollUp = 24;
inline constexpr std::uint32_t kIdScrollDown = 25;
inline constexpr std::uint32_t kIdTiltLeft = 26;
inline constexpr std::uint32_t kIdTiltRight = 27;

// Kinds 3 and 4: media and consumer functions.
inline constexpr std::uint32_t kIdMediaPlayer = 33;
inline constexpr std::uint32_t kIdPlayPause = 34;
inline constexpr std::uint32_t kIdMediaStop = 35;
inline constexpr std::uint32_t kIdPrevTrack = 36;
inline constexpr std::uint32_t kIdNextTrack = 37;
inline constexpr std::uint32_t kIdVolumeUp = 38;
inline constexpr std::uint32_t kIdVolumeDown = 39;
inline constexpr std::uint32_t kIdMute = 40;
inline constexpr std::uint32_t kIdMail = 48;
inline constexpr std::uint32_t kIdCalculator = 49;
inline constexpr std::uint32_t kIdMyComputer = 50;
inline constexpr std::uint32_t kIdBrowserSearch = 51;
inline constexpr std::uint32_t kIdBrowserHome = 52;
inline constexpr std::uint32_t kIdBrowserBack = 53;
inline constexpr std::uint32_t kIdBrowserForward = 54;
inline constexpr std::uint32_t kIdBrowserStop = 55;
inline constexpr std::uint32_t kIdBrowserRefresh = 56;
inline constexpr std::uint32_t kIdBrowserFavorites = 57;

// Kind 8: special functions.
inline constexpr std::uint32_t kIdKeyOff = 162;  // key disabled
inline constexpr std::uint32_t kIdShift = 163;
inline constexpr std::uint32_t kIdFire = 164;   // Param: byte 0 count, byte 1 rate, byte 2 target
inline constexpr std::uint32_t kIdSnipe = 166;  // Param: 1-based DPI level of the current sensor
inline constexpr std::uint32_t kIdLightOnOff = 167;
inline constexpr std::uint32_t kIdDpiUp = 168;
inline constexpr std::uint32_t kIdDpiDown = 169;
inline constexpr std::uint32_t kIdDpiLoop = 170;
inline constexpr std::uint32_t kIdModeSwitch = 171;
inline constexpr std::uint32_t kIdReportRateSwitch = 172;
inline constexpr std::uint32_t kIdCustomKey = 173;  // Param is the device code
inline constexpr std::uint32_t kIdLightEffectSwitch = 174;
inline constexpr std::uint32_t kIdKeySnipe = 175;
inline constexpr std::uint32_t kIdMsg16 = 176;
inline constexpr std::uint32_t kIdMsg17 = 177;
inline constexpr std::uint32_t kIdSpeedUp = 178;
inline constexpr std::uint32_t kIdSpeedDown = 179;
inline constexpr std::uint32_t kIdSpeedMsg20 = 180;
inline constexpr std::uint32_t kIdBrightnessUp = 181;
inline constexpr std::uint32_t kIdBrightnessDown = 182;
inline constexpr std::uint32_t kIdBrightnessMsg20 = 183;
inline constexpr std::uint32_t kIdGunPreset = 192;  // Param: gun, mode, value, rate
inline constexpr std::uint32_t kIdChiji3 = 194;
inline constexpr std::uint32_t kIdReportRateUp = 208;
inline constexpr std::uint32_t kIdReportRateDown = 209;
inline constexpr std::uint32_t kIdDpiUpMin = 210;
inline constexpr std::uint32_t kIdDpiDownMin = 211;
inline constexpr std::uint32_t kIdSpecialTripleClick = 23;  // kind 8 id 23: keyboard triple click, no name

// Kind 2: FunID low byte as the key page stores it (the conversions ignore it).
inline constexpr std::uint32_t kIdKeyPlain = 0xA0;     // Modifiers == 0
inline constexpr std::uint32_t kIdKeyModified = 0xA1;  // Modifiers != 0

// HID modifier bits of KeyInfo::Modifiers.
inline constexpr std::uint8_t kModLCtrl = 0x01;
inline constexpr std::uint8_t kModLShift = 0x02;
inline constexpr std::uint8_t kModLAlt = 0x04;
inline constexpr std::uint8_t kModLWin = 0x08;
inline constexpr std::uint8_t kModRCtrl = 0x10;
inline constexpr std::uint8_t kModRShift = 0x20;
inline constexpr std::uint8_t kModRAlt = 0x40;
inline constexpr std::uint8_t kModRWin = 0x80;

// Virtual-key codes with a meaning of their own in key records.
inline constexpr std::uint8_t kVkFn = 250;             // Key1 of the Fn key (with Modifiers 0)
inline constexpr std::uint8_t kVkNumpadEnter = 0xFD;   // pseudo key: Enter of the numeric pad
inline constexpr std::uint8_t kVkLeftButton = 240;     // pseudo keys: fire targets and names
inline constexpr std::uint8_t kVkRightButton = 241;
inline constexpr std::uint8_t kVkMiddleButton = 242;
inline constexpr std::uint8_t kVkForwardButton = 243;
inline constexpr std::uint8_t kVkBackButton = 244;
inline constexpr std::uint8_t kVkTiltLeft = 245;
inline constexpr std::uint8_t kVkTiltRight = 246;

constexpr std::uint32_t MakeFunID(std::uint32_t kind, std::uint32_t id) {
  return (kind << 24) | (id & 0xFFFFFF);
}
constexpr std::uint32_t FunKind(std::uint32_t fun_id) { return fun_id >> 24; }
// Only the low byte of the id field is ever used.
constexpr std::uint32_t FunIndex(std::uint32_t fun_id) { return fun_id & 0xFF; }

// RECT of 4 little-endian int32.
struct LeRect {
  lei32 left{};
  lei32 top{};
  lei32 right{};
  lei32 bottom{};

  Rect get() const { return Rect{left.get(), top.get(), right.get(), bottom.get()}; }
  void set(const Rect& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
  }
};
static_assert(sizeof(LeRect) == 16);

// The first 36 bytes of a KeyInfo: the function with its parameters. The
// keyboard's Fn-layer function (KeyInfo::FnKey) has this layout.
struct KeyFunction {
  le32 FunID{};
  LeRect rcKey{};
  lei32 nMatrixInx{};
  le32 MacroID{};
  std::uint8_t Modifiers = 0;
  std::uint8_t Key1 = 0;
  std::uint8_t Key2 = 0;
  std::uint8_t ModVk = 0;
  le32 Param{};

  std::uint32_t kind() const { return FunKind(FunID); }
  std::uint32_t id() const { return FunIndex(FunID); }
};

struct KeyInfo {
  le32 FunID{};           // kind << 24 | id; 0 = no assignment
  LeRect rcKey{};         // the key's button on the key page
  lei32 nMatrixInx{};     // 1-based position in the device's key matrix
  le32 MacroID{};         // macro (kind 5) or bullet (kind 12) id
  std::uint8_t Modifiers = 0;  // HID modifier bits (kModLCtrl ...)
  std::uint8_t Key1 = 0;       // virtual-key code
  std::uint8_t Key2 = 0;       // virtual-key code, 0 = none
  std::uint8_t ModVk = 0;      // virtual key of a lone modifier (keyboard tables)
  le32 Param{};           // kinds 8, 9, 11; fire: byte 32 count, 33 rate, 34 target
  lei32 nFnInx{};         // keyboard: Fn slot 0..47 or -1; mouse: 0
  KeyFunction FnKey{};    // keyboard: the Fn-layer function
  le32 nLedInx{};         // keyboard: position of the key's light 0..131
  le32 clrGun{};          // colour 0x00BBGGRR of a gun-preset key
  le32 reserved{};

  std::uint32_t kind() const { return FunKind(FunID); }
  std::uint32_t id() const { return FunIndex(FunID); }
  // Modifiers 0 with Key1 250 is the keyboard's Fn key.
  bool IsFnKey() const { return kind() == kKindKey && Modifiers == 0 && Key1 == kVkFn; }
  // Fire function bytes of Param.
  std::uint8_t FireCount() const { return Param.b[0]; }
  std::uint8_t FireRate() const { return Param.b[1]; }
  std::uint8_t FireTarget() const { return Param.b[2]; }

  KeyFunction Function() const;
  void SetFunction(const KeyFunction& f);
};

inline KeyFunction KeyInfo::Function() const {
  KeyFunction f;
  f.FunID = FunID;
  f.rcKey = rcKey;
  f.nMatrixInx = nMatrixInx;
  f.MacroID = MacroID;
  f.Modifiers = Modifiers;
  f.Key1 = Key1;
  f.Key2 = Key2;
  f.ModVk = ModVk;
  f.Param = Param;
  return f;
}
inline void KeyInfo::SetFunction(const KeyFunction& f) {
  FunID = f.FunID;
  rcKey = f.rcKey;
  nMatrixInx = f.nMatrixInx;
  MacroID = f.MacroID;
  Modifiers = f.Modifiers;
  Key1 = f.Key1;
  Key2 = f.Key2;
  ModVk = f.ModVk;
  Param = f.Param;
}
// A KeyInfo that holds the given function (the keyboard's Fn-layer code is
// converted through this), all other fields zero.
inline KeyInfo ToKeyInfo(const KeyFunction& f) {
  KeyInfo ki;
  ki.SetFunction(f);
  return ki;
}

static_assert(std::is_standard_layout_v<KeyFunction> && std::is_trivially_copyable_v<KeyFunction>);
static_assert(sizeof(KeyFunction) == 36);
static_assert(offsetof(KeyFunction, FunID) == 0);
static_assert(offsetof(KeyFunction, rcKey) == 4);
static_assert(offsetof(KeyFunction, nMatrixInx) == 20);
static_assert(offsetof(KeyFunction, MacroID) == 24);
static_assert(offsetof(KeyFunction, Modifiers) == 28);
static_assert(offsetof(KeyFunction, Key1) == 29);
static_assert(offsetof(KeyFunction, Key2) == 30);
static_assert(offsetof(KeyFunction, ModVk) == 31);
static_assert(offsetof(KeyFunction, Param) == 32);

static_assert(std::is_standard_layout_v<KeyInfo> && std::is_trivially_copyable_v<KeyInfo>);
static_assert(sizeof(KeyInfo) == 88);
static_assert(alignof(KeyInfo) == 1);
static_assert(offsetof(KeyInfo, FunID) == 0);
static_assert(offsetof(KeyInfo, rcKey) == 4);
static_assert(offsetof(KeyInfo, nMatrixInx) == 20);
static_assert(offsetof(KeyInfo, MacroID) == 24);
static_assert(offsetof(KeyInfo, Modifiers) == 28);
static_assert(offsetof(KeyInfo, Key1) == 29);
static_assert(offsetof(KeyInfo, Key2) == 30);
static_assert(offsetof(KeyInfo, ModVk) == 31);
static_assert(offsetof(KeyInfo, Param) == 32);
static_assert(offsetof(KeyInfo, nFnInx) == 36);
static_assert(offsetof(KeyInfo, FnKey) == 40);
static_assert(offsetof(KeyInfo, nLedInx) == 76);
static_assert(offsetof(KeyInfo, clrGun) == 80);
static_assert(offsetof(KeyInfo, reserved) == 84);

}  // namespace nimbrel
