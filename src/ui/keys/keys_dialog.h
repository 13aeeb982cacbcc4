// The frame every modal dialog of the key pages shares: a frameless window
// drawn on its skin background (a missing background is named in a message
// box and the dialog is drawn plain), the window text the main window closes
// pop-ups by, a close button at the top right, and a modal run that ends
// with OK or Cancel. Enter, Esc, Space and F1 are swallowed: they neither
// close the dialog nor open help.
#pragma once

#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <string>

#include "ui/controls/png_btn.h"
#include "ui/main/page.h"

namespace nimbrel {

inline constexpr char kMsgTopWindow[] = "NimbrelMsgTopWindow";

class CKeysDialog : public MessageWidget {
 public:
  enum Result { kCancel = 0, kOk = 1 };
  static constexpr int kCloseId = 2;

  CKeysDialog(UiServices& services, QWidget* owner, std::string_view background, QSize fallback_size);

  // Shows the dialog centred over its owner and runs until it ends.
  int Exec();
  void EndDialog(int result);
  int ResultCode() const { return result_; }
  bool Running() const { return loop_ != nullptr; }

 protected:
  UiServices& services() { return services_; }
  const UiServices& services() const { return services_; }
  const GlobalSettings& G() const { return *services_.gVar; }
  QString T(std::string_view id) const { return QString::fromStdString(services_.Text(id)); }
  const QImage& Background() const { return bkg_; }
  // A button of the dialog's skin at (x, y); null when its images are missing.
  CPngBtn* MakeButton(std::string_view nr, std::string_view ov, std::string_view dn, const QString& caption, int x,
                      int y, int id, bool check_mode = false);
  // A line edit in the page's text and edit colours.
  QLineEdit* MakeEdit(const QRect& r, int max_length);
  // Draws the background, then PaintContent.
  void paintEvent(QPaintEvent*) override;
  virtual void PaintContent(QPainter&) {}
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
  // A command of a child control other than the close button.
  virtual void OnCommand(int /*id*/) {}

 private:
  UiServices& services_;
  QImage bkg_;
  QEventLoop* loop_ = nullptr;
  int result_ = kCancel;
};

}  // namespace nimbrel
