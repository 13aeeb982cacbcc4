// CDevTarn: the model of the first keyboard family. It owns the keyboard
// section of every profile: a reset fills it from the keyboard description
// (default keys, effect records from LEDParam and DefLed, the colour groups
// of the VorirerKey lists, the gestures).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/pacer.h"
#include "devices/hid/drv_tarn.h"
#include "devices/hid/keyboard_protocol.h"
#include "devices/models/hid_dev.h"
#include "model/profile_keyboard.h"

namespace nimbrel {

class MacroList;

// The keyboard's hardware macros: 128 bytes each, 8 to a 1024-byte page,
// at most kKbMacroBuffers (pages 0xCC, 0xD0, 0xD4, 0xD8).
inline constexpr int kKbHdMacroSize = 128;
inline constexpr int kKbMacrosPerPage = 8;
inline constexpr int kKbMacroPages = kKbMacroBuffers / kKbMacrosPerPage;
inline constexpr std::uint8_t kKbFirstMacroPage = 0xCC;
// Key matrix: 0..131 keys by matrix position, 132 + f the own code of the
// key in Fn slot f, 180 + f its Fn-layer code.
inline constexpr int kKbMatrixKeys = 132;
inline constexpr int kKbFnOwnBase = 132;
inline constexpr int kKbFnLayerBase = 180;
inline constexpr std::uint32_t kKbFnSlotCode = 0x02000000;
inline constexpr int kKbFnSlots = kKbFnLayerBase - kKbFnOwnBase;  // 48
inline constexpr int kKbLedPositions = 132;
inline constexpr int kKbLedPairBytes = keyboard::kTarnLedMatrixLength;  // two groups x 3 planes x 132

// The key matrix, macro pages and macro count that FillMatrix builds.
struct KbMatrixBuild {
  std::array<std::uint32_t, keyboard::kTarnMatrixCodes> matrix{};
  std::array<std::uint8_t, kKbMacroPages * keyboard::kTarnMacroPageLength> pages{};
  int nMacros = 0;
};

// What one keyboard apply works with besides the profile.
struct KbApplyIo {
  CDrvTarn* drv = nullptr;     // none: every transfer fails
  Pacer* pacer = nullptr;      // none: the waits are skipped
  EventSink* progress_sink = nullptr;  // the progress window; none: no progress
  MacroList* macros = nullptr; // the apply's own copies (Buffer_IDs are numbered on them); none: no macros
};

class CDevTarn : public CHidDev {
 public:
  using CHidDev::CHidDev;

  int FamilyConstant() const override { return 130; }
  int KeypadEnterMatrixInx() const override { return 130; }
  void ResetProfile(ProfileRecord& profile) override;
  std::int32_t keyinfo_to_hardware_code(const KeyInfo& ki) const override;
  // The 128-byte hardware macro; its length in bytes (2 + the events).
  int StMacro_To_HdMacro(const StMacro& macro, std::span<std::uint8_t> out) override;
  // ApplySetting with the model's driver, its pacer and the lists the apply
  // thread handed over.
  int Apply(const ProfileRecord& profile, EventSink* progress_sink, ApplyFlags nFlag) override;
  int UpdateMatrix(int toMouse) override;

  // The whole keyboard apply; 1 done, 0 failed.
  int ApplySetting(const ProfileRecord& profile, const KbApplyIo& io, ApplyFlags nFlag);
  // The key matrix with its Fn layer, gestures and macro pages. Buffer_IDs
  // are numbered on macros (when given) and set back to 0 at the end.
  KbMatrixBuild FillMatrix(const ProfileRecord& profile, MacroList* macros);
  // The configuration block filled from the profile over the block read.
  keyboard::TarnConfig FillConfig(const ProfileRecord& profile, const keyboard::TarnConfig& read, bool reset) const;
  // The effect colour table: 21 bytes per effect.
  std::vector<std::uint8_t> EffectColourTable(const ProfileRecord& profile) const;
  // The LED planes of groups 2 * pair and 2 * pair + 1.
  std::array<std::uint8_t, kKbLedPairBytes> LedMatrixPair(const ProfileRecord& profile, int pair) const;
  // The current effect, 0 when the profile holds one outside the effects.
  int CurrentEffect(const ProfileRecord& profile) const;
  // The number of colour groups the keyboard has (at most the profile's 15).
  int GroupCount() const;

 private:
  std::int32_t CodeOf(const KeyInfo& ki, const KeyContext& ctx) const;
  void PlaceKeyCodes(const KeyboardSection& s, const KeyContext& ctx,
                     std::array<std::uint32_t, keyboard::kTarnMatrixCodes>& matrix);
  bool PlaceMacroKey(KbMatrixBuild& out, MacroList& list, const KeyContext& ctx, const KeyInfo& key, int table, int i,
                     bool may_have_fn);
};

// The default effect colours of a keyboard reset.
inline constexpr std::array<std::uint32_t, kKbEffectColours> kKbResetColours = {
    0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Colours 1..8 of a VorirerKeyColor list.
inline constexpr std::array<std::uint32_t, 8> kGroupPalette = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF,
                                                               0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x0080FF};

}  // namespace nimbrel
