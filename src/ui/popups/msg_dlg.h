// The message pop-up in its five modes: a message, a text input, a number
// input, a key capture and a yes/no question. Modal, skinned from the
// default skins folder (msg_nr.png, msgico.png, exit_*, button3_*, Check_*),
// titled "NimbrelMsgTopWindow". Its caller sets the mode and the text,
// runs it and reads the result (OK 1, cancel 2) and what was entered.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "ui/popups/key_capture.h"
#include "ui/popups/popup_base.h"

class QLineEdit;

namespace nimbrel {

class CPngBtn;
struct UiServices;

class CMsgDlg : public CPopup {
 public:
  enum Type { kMessage = 1, kTextInput = 2, kNumberInput = 3, kKeyCapture = 4, kQuery = 5 };
  static constexpr int kEditId = 513;
  static constexpr int kMaxInput = 259;

  CMsgDlg(const UiServices& services, QWidget* owner, int type, const QString& text);

  int nType;
  QString strText;
  QString strInput;   // mode 2: what was entered (on OK)
  int nNumber = 0;    // mode 3: the number entered; 0 after a cancel
  bool bSingleKey = false;
  bool bComboRec = false;
  // Mode 4: the capture (also after a cancel, as entered so far).
  const Combination& capture() const { return capture_.capture(); }

  int Run() override;
  // Creates what the mode's flags call for (the modifier boxes of mode 4);
  // Run does it first.
  void Prepare();

  // One key event of mode 4 in stored codes (the keyboard filter calls it;
  // tests call it directly): the capture rules, then the edit field shows
  // the combination's name.
  void CaptureKey(int vk, bool up);
  // The text-input check of mode 2, run on every change of the field.
  void CheckInputText();
  QLineEdit* Edit() const { return edit_; }
  QString Hint() const { return strHint; }
  // The four modifier boxes of mode 4 (Shift, Ctrl, Alt, Win).
  CPngBtn* ModifierBox(int i) const { return checks_[static_cast<std::size_t>(i)]; }
  CPngBtn* OkButton() const { return ok_; }
  CPngBtn* CancelButton() const { return cancel_; }
  void Ok();

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  enum : int { kCloseId = 1, kOkId = 2, kCancelId = 3, kCheckFirstId = 10 };
  bool FilterKey(QKeyEvent* e);

  const UiServices& services_;
  QImage imgIcon;
  QLineEdit* edit_ = nullptr;
  CPngBtn* ok_ = nullptr;
  CPngBtn* cancel_ = nullptr;
  CPngBtn* close_ = nullptr;
  std::array<CPngBtn*, 4> checks_{};
  std::array<QRect, 4> check_labels_{};
  QString strHint;
  QRect rcHint;
  KeyCapture capture_;
};

// The mode-1 and mode-5 calls of the callers.
void ShowMsg(const UiServices& services, QWidget* owner, const QString& text);
bool AskYesNo(const UiServices& services, QWidget* owner, const QString& text);

}  // namespace nimbrel
