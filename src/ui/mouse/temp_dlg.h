// The count pop-up of the macro editor: a direction (scroll up/down, or move
// left/right/up/down) and a count 0..127. Use:
//
//   CTempDlg dlg(services, main_window, CTempDlg::kScroll, Tr(services, "tc_macro_msg23"));
//   if (dlg.exec() == QDialog::Accepted) {
//     dlg.SelectedValue();  // 245 / 246 (scroll up / down), 249 / 250 / 247 / 248 (move)
//     dlg.Count();          // 0..127
//   }
//
// A count of 128 or more shows "Invalid value. 0~127" and the pop-up stays
// open. Without "msg_nr.png" in the skin folder exec() cancels at once.
#pragma once

#include <QImage>
#include <QString>

#include "ui/mouse/message_dialog.h"

class QLineEdit;

namespace nimbrel {

struct UiServices;
class CComboBtn;

class CTempDlg : public MessageDialog {
 public:
  static constexpr int kScroll = 6;
  static constexpr int kMove = 7;
  static constexpr int kMaxCount = 127;

  CTempDlg(const UiServices& services, QWidget* main_window, int kind, const QString& title);

  bool HasBackground() const { return !background_.isNull(); }
  int Kind() const { return nKind; }
  int SelectedValue() const;
  int Count() const { return nCount; }
  CComboBtn* DropDown() const { return combo_; }
  QLineEdit* CountField() const { return edit_; }
  // What OK does: reads the count; false after the message (still open).
  bool OnOk();
  int exec() override;

 protected:
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void Place(QWidget* main_window);

  const UiServices& services_;
  int nKind;
  QString title_;
  QImage background_;
  CComboBtn* combo_ = nullptr;
  QLineEdit* edit_ = nullptr;
  int nCount = 1;
};

}  // namespace nimbrel
