// The function picker of a keyboard key: a captured keystroke or key
// combination, a macro from the macro folder, a media function, or the key's
// default. The keyboard picture opens it for a clicked key:
//
//   CKeyFunPickDlg dlg(services, popups, slot, current_keyinfo, owner);
//   if (std::optional<KeyInfo> r = dlg.Open()) {
//     const KeyStoreResult s = StoreKeyboardKeyChoice(services, slot, *r);
//     if (s.stored) picture->SetKeyMark(slot, s.marked);
//   }
//
// Open() runs the dialog modally and gives the resulting KeyInfo on OK.
#pragma once

#include <QElapsedTimer>
#include <array>
#include <optional>

#include "model/key_context.h"
#include "model/macro_lookup.h"
#include "ui/keys/combo_capture.h"
#include "ui/keys/key_popups.h"
#include "ui/keys/keys_dialog.h"
#include "ui/keys/tree_ctrl_ex.h"

namespace nimbrel {

class CComboBtn;

// What storing a picker's result did to the key.
struct KeyStoreResult {
  bool stored = false;  // false: refused (message shown) or the same combination
  bool marked = false;  // the key now differs from its default
};
// Stores the picker's result on keyboard key slot with the profile editor's
// rules (macro limit, same combination, default entry, log line, ApplyNow).
KeyStoreResult StoreKeyboardKeyChoice(UiServices& services, int slot, const KeyInfo& result);

// The media functions the picker offers, in its order.
struct MediaEntry {
  const char* text_id;
  std::uint32_t fun_id;
};
const std::array<MediaEntry, 12>& PickerMediaList();

class CKeyFunPickDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kCancelId = 11;
  static constexpr int kTabId = 20;    // + tab 1..4
  static constexpr int kCheckId = 30;  // + 0 Shift, 1 Ctrl, 2 Alt, 3 Win
  static constexpr int kMediaId = 40;
  static constexpr int kTreeId = 261;

  CKeyFunPickDlg(UiServices& services, KeyPopups& popups, int slot, const KeyInfo& current, QWidget* owner);
  ~CKeyFunPickDlg() override;

  // Runs the dialog; the KeyInfo on OK.
  std::optional<KeyInfo> Open();

  void SelectTab(int tab);
  int Tab() const { return tab_; }
  // One key event of the capture (what tab 1 does with key presses).
  void CaptureKey(std::uint8_t vk, bool down, std::uint64_t now_ms);
  const CapturedKeys& Captured() const { return capture_.Keys(); }
  void SetModifierBox(int box, bool checked);
  void ChooseMedia(std::uint32_t fun_id);
  void OnOk();
  KeyInfo Result() const { return result_; }
  CTreeCtrlEx* MacroTree() const { return tree_; }
  QString CaptureText() const;

 protected:
  bool event(QEvent* e) override;
  void OnCommand(int id) override;
  void PaintContent(QPainter& p) override;

 private:
  void FillTree();
  void Refuse();

  KeyPopups& popups_;
  int slot_;
  KeyInfo result_;
  int tab_ = 0;
  ComboCapture capture_;
  QElapsedTimer clock_;
  std::array<CPngBtn*, 4> tabs_{};
  std::array<CPngBtn*, 4> checks_{};
  CPngBtn* capture_box_ = nullptr;
  CComboBtn* media_ = nullptr;
  CTreeCtrlEx* tree_ = nullptr;
  std::unique_ptr<CurrentSensorLookup> sensor_;
  std::unique_ptr<MacroListLookup> macros_;
  KeyContext names_;
  QString heading_;
};

}  // namespace nimbrel
