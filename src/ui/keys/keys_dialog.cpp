/*
 * Implements the shared dialog frame. The constructor loads the skin background and sizes the
 * window to it, and buttons and edits take the global colours. Exec runs a nested event loop that
 * EndDialog quits after storing the result. The close button and closing the window end as Cancel;
 * all other child commands go to the subclass's OnCommand.
 */
#include "ui/keys/keys_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include "base/user_prompts.h"

namespace nimbrel {

CKeysDialog::CKeysDialog(UiServices& services, QWidget* owner, std::string_view background, QSize fallback_size)
    : MessageWidget(owner, Qt::Dialog | Qt::FramelessWindowHint), services_(services) {
  setWindowTitle(QString::fromLatin1(kMsgTopWindow));
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose, false);
  bkg_ = LoadSkinImage(services.skin, background);
  if (bkg_.isNull() && services.prompts) {
    // Only the file name after the last slash or backslash is reported, so "skin/msg_nr.png"
    // becomes "msg_nr.png missed".
    const std::size_t cut = background.find_last_of("\\/");
    services.prompts->MessageBox("Error", std::string(background.substr(cut == std::string_view::npos ? 0 : cut + 1)) +
                                              " missed");
  }
  resize(bkg_.isNull() ? fallback_size : bkg_.size());
  setFont(ButtonFont(&services.skin));
  // The button is created at x 0, then moved so its right edge sits 8 pixels inside the dialog's;
  // this needs the button's own width.
  if (CPngBtn* close = MakeButton("exit_nr.png", "exit_ov.png", "exit_ov.png", QString(), 0, 8, kCloseId))
    close->move(width() - close->width() - 8, 8);
}

CPngBtn* CKeysDialog::MakeButton(std::string_view nr, std::string_view ov, std::string_view dn, const QString& caption,
                                 int x, int y, int id, bool check_mode) {
  CPngBtn* b = CreatePngBtn(services_.skin, this, bkg_, nr, ov, dn, check_mode, false, caption, x, y);
  if (!b) return nullptr;
  b->SetCtrlId(id);
  b->SetTextColours(G().clrBtnTxtNr, G().clrBtnTxtOv, G().clrBtnTxtDn);
  b->SetTextFormat(Qt::AlignCenter);
  return b;
}

QLineEdit* CKeysDialog::MakeEdit(const QRect& r, int max_length) {
  auto* e = new QLineEdit(this);
  e->setGeometry(r);
  e->setMaxLength(max_length);
  e->setFrame(false);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, ToQColor(G().clrEditBkg));
  pal.setColor(QPalette::Text, ToQColor(G().clrTxt));
  e->setPalette(pal);
  return e;
}

// Blocks in a local event loop. While it runs, loop_ points at it so EndDialog and closeEvent can
// quit it. Exec returns the last result stored by EndDialog, which is kCancel if none was stored.
int CKeysDialog::Exec() {
  CenterOverParent(this, width(), height());
  show();
  raise();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  hide();
  return result_;
}

// Outside Exec this only records the result and hides the dialog.
void CKeysDialog::EndDialog(int result) {
  result_ = result;
  if (loop_) loop_->quit();
  hide();
}

void CKeysDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!bkg_.isNull()) p.drawImage(0, 0, bkg_);
  else p.fillRect(rect(), ToQColor(G().clrPopWndBkg));
  p.setFont(font());
  p.setPen(ToQColor(G().clrTxt));
  PaintContent(p);
  if (FrameDebugOn(services_.skin)) DrawDebugFrame(p, rect());
}

void CKeysDialog::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_F1:
      e->accept();
      return;
    default:
      MessageWidget::keyPressEvent(e);
  }
}

// Closing the window during Exec ends it as Cancel, so Exec returns rather than waiting on a
// hidden dialog.
void CKeysDialog::closeEvent(QCloseEvent* e) {
  if (loop_) EndDialog(kCancel);
  e->accept();
}

// Only command messages are handled, with wParam carrying the child's control id.
void CKeysDialog::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  if (static_cast<int>(wParam) == kCloseId) {
    EndDialog(kCancel);
    return;
  }
  OnCommand(static_cast<int>(wParam));
}

}  // namespace nimbrel
