/*
 * Shows a modal pop-up that asks for a direction and a count. The constructor takes size and
 * background from "msg_nr.png". Without that image it stays 1×1 with no controls, and exec rejects
 * without showing anything. Otherwise it places itself, then builds a close button, an OK button,
 * a direction combo filled for the chosen kind, and a three-digit count field set to "1". OK goes
 * through OnOk, which keeps the count in nCount; SelectedValue reads the combo's item value.
 */
#include "ui/mouse/temp_dlg.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>

#include "base/user_prompts.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/skin_menu.h"
#include "ui/main/page.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {
// Command ids compared against wParam in OnMessage.
constexpr int kOkId = 1;
constexpr int kCloseId = 2;
constexpr int kComboId = 3;
const QRect kComboRect(QPoint(120, 95), QPoint(268, 116));  // (120,95)-(269,117)
}  // namespace

CTempDlg::CTempDlg(const UiServices& services, QWidget* main_window, int kind, const QString& title)
    : MessageDialog(main_window), services_(services), nKind(kind == kMove ? kMove : kScroll), title_(title) {
  background_ = LoadSkinImage(services_.skin, "msg_nr.png");
  if (background_.isNull() || background_.width() == 0) {
    background_ = QImage();
    resize(1, 1);
    return;
  }
  setFixedSize(background_.size());
  Place(main_window);
  const SkinContext& ctx = services_.skin;
  const int w = width(), h = height();
  if (auto* close = CreatePngBtn(ctx, this, background_, "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false,
                                 QString(), w - 36, 10))
    close->SetCtrlId(kCloseId);
  if (auto* ok = CreatePngBtn(ctx, this, background_, "button3_nr.png", "button3_ov.png", "button3_dn.png", false,
                              services_.gVar && services_.gVar->nBtnTips, Tr(services_, "tc_ok"), 0, 0)) {
    // OK is created at 0,0 and then moved 20 pixels in from the right edge and 15 up from the
    // bottom. Its background is cropped again at the new place so it matches the pop-up behind it.
    ok->move(w - ok->width() - 20, h - ok->height() - 15);
    ok->SetBackground(CropImage(background_, ok->x(), ok->y(), ok->width(), ok->height()));
    ok->SetCtrlId(kOkId);
  }
  combo_ = CreateComboBtn(ctx, this, background_, "combo2_nr.png", "combo2_ov.png", "combo2_nr.png",
                          services_.gVar && services_.gVar->nBtnTips, QString(), kComboRect.x(), kComboRect.y());
  if (combo_) {
    combo_->SetCtrlId(kComboId);
    // The list is 4 pixels narrower than the combo button.
    combo_->SetPopupWidth(combo_->width() - 4);
    struct Item {
      int value;
      const char* text;
    };
    // Each item carries the value that SelectedValue returns when it is chosen.
    static constexpr Item kScrollItems[] = {{245, "tc_scrollup"}, {246, "tc_scrolldown"}};
    static constexpr Item kMoveItems[] = {
        {249, "tc_macro_msg25"}, {250, "tc_macro_msg26"}, {247, "tc_macro_msg27"}, {248, "tc_macro_msg28"}};
    if (nKind == kScroll) {
      for (const Item& i : kScrollItems) combo_->AddItem(0, i.value, Tr(services_, i.text));
    } else {
      for (const Item& i : kMoveItems) combo_->AddItem(0, i.value, Tr(services_, i.text));
    }
    // The first item is preselected: scroll up (245), or 249 for a move.
    combo_->SelectItem(0);
  }
  edit_ = new QLineEdit(this);
  // The count field sits 30 pixels right of the combo (x 299), is 60 wide and as tall as the
  // combo.
  edit_->setGeometry(kComboRect.right() + 1 + 30, kComboRect.y(), 60, kComboRect.height());
  // At most three digits are accepted, so 0..999 can be typed; OnOk refuses anything above 127.
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit_));
  QFont f = PageFont(&services_);
  f.setPixelSize(16);
  f.setWeight(QFont::DemiBold);
  edit_->setFont(f);
  edit_->setFrame(false);
  const Colour bkg = services_.gVar ? services_.gVar->clrEditBkg : Rgb(20, 20, 20);
  const Colour txt = services_.gVar ? services_.gVar->clrTxt : Rgb(200, 200, 200);
  edit_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; }")
                           .arg(ToQColor(txt).name(), ToQColor(bkg).name()));
  edit_->setText(QStringLiteral("1"));
}

// Centres the pop-up over the main window's frame. It falls back to the centre of the available
// screen when there is no window or that top-left point lies off the screen.
void CTempDlg::Place(QWidget* main_window) {
  const QSize size = background_.size();
  QRect screen;
  if (QScreen* s = main_window && main_window->screen() ? main_window->screen() : QGuiApplication::primaryScreen())
    screen = s->availableGeometry();
  QPoint at;
  if (main_window) {
    const QRect m = main_window->frameGeometry();
    at = QPoint(m.x() + (m.width() - size.width()) / 2, m.y() + (m.height() - size.height()) / 2);
  }
  if (screen.isValid() && (!main_window || !screen.contains(at))) {
    at = QPoint(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
    // A screen hardly larger than the pop-up: keep a small margin instead.
    if (screen.width() - size.width() < 2) at.setX(10);
    if (screen.height() - size.height() < 2) at.setY(10);
  }
  move(at);
}

int CTempDlg::SelectedValue() const { return combo_ ? combo_->SelectedValue() : -1; }

bool CTempDlg::OnOk() {
  const QString text = edit_ ? edit_->text() : QString();
  // An empty field counts as 0.
  const int n = text.isEmpty() ? 0 : text.toInt();
  // For example, "200" shows the message, keeps the pop-up open and leaves nCount as it was.
  if (n > kMaxCount) {
    if (services_.prompts) services_.prompts->ShowMessage("Invalid value. 0~127");
    return false;
  }
  nCount = n;
  accept();
  return true;
}

int CTempDlg::exec() {
  // Without a background the pop-up is never shown and the result is Rejected.
  if (!HasBackground()) {
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return MessageDialog::exec();
}

void CTempDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  DestroyMenuEx();
  // An OK whose count is refused leaves the pop-up open.
  if (wParam == kOkId) OnOk();
  if (wParam == kCloseId) reject();
}

void CTempDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!background_.isNull()) p.drawImage(QPoint(0, 0), background_);
  p.setFont(PageFont(&services_));
  const Colour txt = services_.gVar ? services_.gVar->clrTxt : Rgb(200, 200, 200);
  // The title line is centred on the band at y 15..25, tall enough for the font.
  DrawLabel(p, QRect(QPoint(15, 10), QPoint(199, 29)), title_, txt);
  // The direction caption stands 24 pixels above the combo, at y 71.
  DrawLabel(p, QRect(kComboRect.x(), kComboRect.y() - 24, kComboRect.width(), 20), Tr(services_, "tc_direct"), txt);
  if (edit_) {
    const QRect e = edit_->geometry();
    // The range caption sits above the field, and the unit text sits to its right.
    DrawLabel(p, QRect(e.x() - 10, e.y() - 24, e.width() + 30, 20), QStringLiteral("( 0 ~ 127 )"), txt);
    DrawLabel(p, QRect(e.right() + 8, e.y(), width() - e.right() - 16, e.height()),
              Tr(services_, nKind == kScroll ? "tc_macro_msg31" : "tc_macro_msg30"), txt);
  }
}

}  // namespace nimbrel
