// The pop-ups the key and macro pages ask for beyond the core's UserPrompts:
// the message pop-up's key capture and number input, the value dialog of
// move and scroll lines, the colour panel, a folder choice, and the dialogs
// of this area that the key page opens (macro picker, fire key page, gun
// preset page). The window passes the skinned ones; tests record and answer.
// Every capture point turns Qt key events into the stored virtual-key codes
// through VirtualKeyOf, the window's one table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "descriptions/key_info.h"
#include "model/profile_editor.h"

class QKeyEvent;
class QWidget;

namespace nimbrel {

// What the message pop-up's key capture gives: HID modifier bits and up to
// two virtual-key codes.
struct CapturedKeys {
  std::uint8_t modifiers = 0;
  std::uint8_t key1 = 0;
  std::uint8_t key2 = 0;
  bool empty() const { return modifiers == 0 && key1 == 0 && key2 == 0; }
};

// A move or scroll line of the value dialog: one of its codes and an amount
// of 0..127.
struct MoveValue {
  std::uint8_t code = 0;
  std::uint8_t amount = 0;
};

// The gun page's answer: the choice, the page-wide radio, and whether the
// bullet side was chosen (then choice.bullet_id names the bullet).
struct GunResult {
  GunChoice choice;
  int page_choice = 0;
  bool bullet = false;
};

class KeyPopups {
 public:
  virtual ~KeyPopups() = default;

  // The message pop-up in key-capture mode; nothing when cancelled.
  virtual std::optional<CapturedKeys> CaptureKey(QWidget* owner, std::string_view prompt, bool combo_rec) = 0;
  // The message pop-up's number input; nothing when cancelled or empty.
  virtual std::optional<long> AskNumber(QWidget* owner, std::string_view prompt, long initial) = 0;
  // The value dialog in scroll (true) or move mode.
  virtual std::optional<MoveValue> AskMoveValue(QWidget* owner, bool scroll, MoveValue initial) = 0;
  // X and Y of a bullet step in one dialog, each -127..127.
  virtual std::optional<std::pair<int, int>> AskStep(QWidget* owner) = 0;
  // The colour panel (key snipe); 0x00BBGGRR.
  virtual std::optional<std::uint32_t> PickColour(QWidget* owner, std::uint32_t initial) = 0;
  // A folder (macro folder import and export).
  virtual std::optional<std::filesystem::path> ChooseFolder(QWidget* owner, std::string_view title) = 0;

  // This area's dialogs as the key page opens them.
  virtual std::optional<std::uint32_t> PickMacro(QWidget* owner) = 0;
  virtual std::optional<FireChoice> EditFireKey(QWidget* owner, const KeyInfo& current) = 0;
  virtual std::optional<GunResult> EditGunPreset(QWidget* owner, const KeyInfo& current, int page_choice) = 0;

  // The stored virtual-key code of a key event (0 when the key has none).
  virtual std::uint8_t VirtualKeyOf(const QKeyEvent& e) const = 0;
};

}  // namespace nimbrel
