// The fire key page: a key or mouse button that the mouse presses again and
// again, with its rate and repeat count. Returns the three bytes the key page
// packs into the fire function's Param.
#pragma once

#include "model/key_context.h"
#include "ui/keys/key_popups.h"
#include "ui/keys/keys_dialog.h"

namespace nimbrel {

class CFirekeyDlg : public CKeysDialog {
 public:
  static constexpr int kOkId = 10;
  static constexpr int kKeyBtnId = 11;

  // current: the key's KeyInfo; a fire function's bytes are shown.
  CFirekeyDlg(UiServices& services, KeyPopups& popups, const KeyContext& names, const KeyInfo& current,
              QWidget* owner);

  // The key button's menu: item numbers 1..8 (message 1143).
  void OpenKeyMenu();
  void ChooseItem(int item);
  // OK: ends the dialog when the values are good (else it stays open).
  void OnOk();
  FireChoice Result() const { return result_; }
  std::uint8_t Target() const { return target_; }
  QLineEdit* RateEdit() const { return rate_; }
  QLineEdit* CountEdit() const { return count_; }

 protected:
  void OnCommand(int id) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void PaintContent(QPainter& p) override;

 private:
  void ShowKey();
  void LimitEdit(QLineEdit* e);

  KeyPopups& popups_;
  const KeyContext& names_;
  CPngBtn* key_btn_ = nullptr;
  QLineEdit* rate_ = nullptr;
  QLineEdit* count_ = nullptr;
  QImage logo_;
  std::uint8_t target_ = 0;
  FireChoice result_;
};

}  // namespace nimbrel
