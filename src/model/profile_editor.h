// Every change a settings page can make to the current profile, with the
// checks the pages make before storing. The GUI pages and the command line
// both go through here, so a rule lives in one place. An operation either
// stores and says so, leaves the profile as it was because there was
// nothing to change, or refuses with the message the user is shown (a
// language text id such as "tc_ms12", or a fixed text).
//
// After a stored change the editor asks for the immediate apply when the
// settings' ApplyNow is set, through the ApplyRequester it was given; the
// requester decides how the request reaches the device (the apply threads
// in the program, a direct apply on the command line, a recorder in tests).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "descriptions/key_info.h"
#include "model/apply_flags.h"
#include "model/device_role.h"
#include "model/key_context.h"
#include "model/profile_record.h"

namespace nimbrel {

enum class EditStatus { kStored, kUnchanged, kRefused };

struct EditResult {
  EditStatus status = EditStatus::kStored;
  std::string text_id;  // language text of the refusal ("tc_ms12"), or empty
  std::string literal;  // a fixed refusal text ("Wrong Ex Key Index"), or empty

  bool stored() const { return status == EditStatus::kStored; }
  bool refused() const { return status == EditStatus::kRefused; }
  static EditResult Stored() { return {}; }
  static EditResult Unchanged() { return {EditStatus::kUnchanged, {}, {}}; }
  static EditResult RefusedText(std::string id) { return {EditStatus::kRefused, std::move(id), {}}; }
  static EditResult RefusedLiteral(std::string text) { return {EditStatus::kRefused, {}, std::move(text)}; }
};

// Quiet (no progress window) apply requests of the pages.
class ApplyRequester {
 public:
  virtual ~ApplyRequester() = default;
  virtual void RequestQuietApply(DeviceRole target, ApplyFlags flags) = 0;
  // Whether an apply of that device is running.
  virtual bool IsApplying(DeviceRole) const { return false; }
};

// Pointer values of a mode; an empty field is left as it is.
struct PointerValues {
  std::optional<int> move_speed;     // 1, 2, 4, ..., 20
  std::optional<int> scroll_lines;   // 1..10, or -1 for one screen
  std::optional<int> dbl_click_ms;   // 900, 830, ..., 200
  std::optional<bool> precision;
  std::optional<int> trails;         // 0..255, kept with the pointer values
};

// One DPI level as the DPI page commits it; an empty field is left as it is.
struct DpiLevelEdit {
  std::optional<int> x;
  std::optional<int> y;
  std::optional<std::uint32_t> colour;
  std::optional<bool> enabled;
};

// The mouse lighting of a mode as the lighting page commits it; an empty
// field is left as it is.
struct MouseLightEdit {
  int effect = 0;  // the effect index; two-light page: the effect of `light`
  int light = 0;   // two-light page: the light the edit is for (0 light 1, 1 light 2)
  std::optional<int> speed;       // standard 1..3; single-light: its timing slider; two-light 1..4
  std::optional<int> brightness;  // 1..4
  std::optional<bool> up;         // direction: up (3) or down (4)
  std::optional<bool> option;
  std::optional<std::vector<std::uint32_t>> colours;  // the used colours, in order
  // Single-light page: the sub-option and the two values it shows.
  std::optional<int> sub_option;
  std::optional<int> value1;  // 1..10, shown for sub-options 2 and 3
  std::optional<int> value2;  // 1..10, shown for sub-option 3
};

// What the mouse lighting page shows for one effect: the controls a change
// may touch. A value of 0 means the control is hidden.
struct MouseLightControls {
  int speed_min = 1;
  int speed_max = 0;
  int brightness_max = 0;
  bool direction = false;
  bool option = false;
  int colours = 0;                // swatches shown
  std::vector<int> sub_options;   // single-light page: the sub-option list
  bool value1 = false;            // single-light page: shown for the sub-option asked about
  bool value2 = false;
};

// A keyboard lighting change; an empty field is left as it is.
struct KbLightEdit {
  std::optional<int> effect;
  std::optional<int> speed;
  std::optional<int> brightness;
  std::optional<int> direction;  // 1 or 2
  std::optional<bool> option;
  std::optional<std::uint32_t> colour;  // the main colour
};

struct PadLightEdit {
  int effect = 0;  // 0..10
  std::optional<int> speed;       // 1..3
  std::optional<int> brightness;  // 0x20, 0x50, 0x70, 0x100
  std::optional<bool> clockwise;
  std::optional<bool> option;
  std::optional<std::vector<std::uint32_t>> colours;
  // With the colours: which of them are selected (bit i: colour i); without
  // it the first colours.size() are.
  std::optional<std::uint32_t> mask;
};

// The effects the mouse lighting page offers: index and language text id.
struct OfferedEffect {
  int index = 0;
  std::string text_id;
};

enum class MouseLightPage { kStandard, kSingleLight, kTwoLight };

// Gun preset choice of the gun page.
struct GunChoice {
  int gun = 0;           // 0..6
  int trigger_mode = 0;  // 0..2
  int strength = 0;      // 1..127 (0 = the gun's GunValue of the mode)
  int speed = 0;         // 1..255 (0 = ShootSpeed, or 25)
  std::optional<std::uint32_t> colour;  // the gun's colour unless given
  std::uint32_t bullet_id = 0;          // a bullet instead of the preset when not 0
};

// Fire key choice of the fire key page.
struct FireChoice {
  std::uint8_t target = 0;  // key code, 240..246 for the mouse buttons
  int rate = 0;             // below 5 counts as 5, 256 or more is refused
  int count = 0;            // 0..255
};

class ProfileEditor {
 public:
  // pro: the profile being edited; cur_dpi_level: the current DPI level of
  // each mode as the mouse reports it (may be null); apply may be null.
  ProfileEditor(ProfileRecord& pro, const GlobalSettings& gVar, const DeviceDescriptions& desc,
                const MacroLookup* macros, ApplyRequester* apply, std::array<int, 3>* cur_dpi_level = nullptr);

  ProfileRecord& profile() { return pro_; }
  int CurrentMode() const;
  int ActiveKeyMode(int mode) const;
  int UiKeyCount() const;  // nUIKeyNum

  // ---- mouse keys ----
  // The KeyInfo a key takes for a chosen function code, before storing:
  // snipe Param, extra function values, custom key, plain codes. Refuses
  // with "Wrong Ex Key Index" and tc_keysnipe2 as the key page does.
  std::optional<KeyInfo> FunctionToKeyInfo(int slot, std::uint32_t fun_id, EditResult* why) const;
  // The gun page's result for a key; refuses with tc_chiji20 when too many
  // gun keys exist (unless the key already holds one).
  std::optional<KeyInfo> GunKeyInfo(int slot, const GunChoice& g, EditResult* why) const;
  // The fire key page's result.
  static std::optional<KeyInfo> FireKeyInfo(const FireChoice& f, EditResult* why);
  // Stores a KeyInfo on slot s of the current mode's active key set, with the
  // left-click rule, the macro limits, the matrix index and mode-switch
  // mirroring; ApplyNow: flags 1.
  EditResult StoreMouseKey(int slot, KeyInfo ki);
  // Chooses key set k (0..2) of the current mode; always applies at once.
  EditResult SwitchKeyMode(int k);
  // Whether assigning macro/bullet id (kind 5 or 12) to slot s of mode m
  // stays inside the device's macro buffers.
  bool CheckMacroCount(int slot, int mode, std::uint32_t id, std::uint32_t kind) const;
  int CountGunKeys() const;

  // ---- DPI of the current mode ----
  // The current sensor's DPI values (empty without a sensor table).
  std::span<const std::int32_t> DpiValues() const;
  int DpiLevelCount() const;  // DM
  bool XYCapable() const;
  EditResult SetDpiLevel(int level, const DpiLevelEdit& e);
  EditResult SetSeparateXY(bool separate);
  EditResult SetCurrentDpiLevel(int level);

  // ---- report rate, pointer, lift-off, debounce ----
  std::vector<int> OfferedRates() const;  // the active list's codes
  EditResult SetReportRate(int code);
  EditResult SetPointer(const PointerValues& v);
  EditResult SetLodLevel(int level);
  std::vector<int> DebounceChoices() const;  // the DebounceUi values offered
  EditResult SetDebounce(int index);

  // ---- mouse lighting ----
  // The page is chosen by the mouse's variant word (MsFw), as the apply
  // chooses the lighting layout.
  MouseLightPage LightPage() const;
  std::vector<OfferedEffect> OfferedMouseEffects() const;
  // The controls shown for effect e; on the single-light page the values
  // shown depend on the sub-option (-1: the stored one).
  MouseLightControls LightControls(int effect, int sub_option = -1) const;
  // The effect of light 0 or 1 on the two-light page; the effect index on
  // the other pages.
  int StoredLightEffect(int light = 0) const;
  EditResult SetMouseLight(const MouseLightEdit& e);

  // ---- keyboard ----
  // Stores the picker's result on key slot s of key table 0.
  EditResult StoreKeyboardKey(int slot, const KeyInfo& result, const KeyContext* names = nullptr);
  // Stores a function on the Fn layer of key slot s (keys with an Fn slot).
  EditResult StoreKeyboardFnKey(int slot, const KeyInfo& result, const KeyContext* names = nullptr);
  // The keys of the keyboard (the description's key count, at most 132).
  int KeyboardKeyCount() const;
  // Whether key slot s holds another function than its default (the mark
  // on the keyboard picture).
  bool KeyboardKeyMarked(int slot) const;
  // The effects of the keyboard lighting page's drop-down, the custom
  // (per-key colour) effect last.
  std::vector<OfferedEffect> OfferedKeyboardEffects() const;
  EditResult SetKeyboardLight(const KbLightEdit& e);
  EditResult SelectColourGroup(int group);
  EditResult SetGroupKeyColour(int group, int matrix_index, std::uint32_t colour);

  // ---- pad ----
  std::vector<OfferedEffect> OfferedPadEffects() const;
  EditResult SetPadLight(const PadLightEdit& e);

  // ---- mode ----
  EditResult SetCurrentMode(int mode);

 private:
  MouseModeBlock& Mode() { return pro_.Mouse().mode[static_cast<std::size_t>(CurrentMode())]; }
  const MouseModeBlock& Mode() const { return pro_.Mouse().mode[static_cast<std::size_t>(CurrentMode())]; }
  KeyInfo& Slot(int mode, int slot);
  const KeyInfo& Slot(int mode, int slot) const;
  const KeyInfo& DefaultKey(int mode, int slot) const;
  bool HoldsGun(const KeyInfo& ki) const;
  EditResult SetStandardLight(const MouseLightEdit& e, const MouseLightControls& c);
  EditResult SetSingleLight(const MouseLightEdit& e, const MouseLightControls& c);
  EditResult SetTwoLight(const MouseLightEdit& e, const MouseLightControls& c);
  EditResult CheckKeyboardMacro(const KeyInfo& result) const;
  void ApplyNow(DeviceRole t, ApplyFlags flags);

  ProfileRecord& pro_;
  const GlobalSettings& gVar_;
  const DeviceDescriptions& desc_;
  const MacroLookup* macros_;
  ApplyRequester* apply_;
  std::array<int, 3>* cur_dpi_level_;
};

// The selection mask of the first `used` colours (bit i: colour i is used).
std::uint32_t ColourMask(std::size_t used);

// The text of a refusal: the language text of its id, or its fixed text.
std::string RefusalText(const EditResult& r, const TextLookup& texts);

}  // namespace nimbrel
