/*
 * Collects a new bullet's name and four numbers. The name box strips refused characters as they
 * are typed and shows a tip, and the shot and step boxes are capped as they are typed. OK reads
 * every box, with fallbacks, into NewBulletValues and ends the dialog with kOk. The fire-once box
 * raises the shot cap, so toggling or setting it checks the count again.
 */
#include "ui/keys/new_bullet_dlg.h"

#include <QPainter>

#include "ui/controls/caption_fit.h"

namespace nimbrel {

namespace {
// The width of each of the four number columns; every box and label sits at kLeft plus a multiple
// of it.
constexpr int kCol = 122;
constexpr int kLeft = 20;
constexpr int kRow1 = 66;   // name
constexpr int kRow2 = 130;  // numbers
// Characters a name may not hold (the editors' rule), and what no file
// name can carry.
bool Refused(QChar c) {
  return QStringLiteral("/\\?+=-*&%!#:\"<>|").contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F;
}
int ReadInt(const QLineEdit* e, bool* ok) { return e->text().trimmed().toInt(ok); }
}  // namespace

CNewBulletDlg::CNewBulletDlg(UiServices& services, QWidget* owner)
    : CKeysDialog(services, owner, "msg_nr.png", QSize(520, 200)) {
  name_ = MakeEdit(QRect(kLeft, kRow1, 4 * kCol - 10, 22), kMaxName);
  count_ = MakeEdit(QRect(kLeft, kRow2, kCol - 20, 22), 3);
  hold_ = MakeEdit(QRect(kLeft + kCol, kRow2, kCol - 20, 22), 5);
  delay_ = MakeEdit(QRect(kLeft + 2 * kCol, kRow2, kCol - 20, 22), 5);
  step_ = MakeEdit(QRect(kLeft + 3 * kCol, kRow2, kCol - 20, 22), 4);
  count_->setText(QStringLiteral("30"));
  hold_->setText(QStringLiteral("10"));
  delay_->setText(QStringLiteral("10"));
  step_->setText(QStringLiteral("10"));
  connect(name_, &QLineEdit::textEdited, this, [this] { OnNameEdited(); });
  connect(count_, &QLineEdit::textEdited, this, [this] { LimitCount(); });
  connect(step_, &QLineEdit::textEdited, this, [this] { LimitStep(); });
  fire_once_ = MakeButton("check_nr.png", "check_ov.png", "check_dn.png", T("tc_bullet18"), kLeft, 168, kFireOnceId,
                          true);
  if (fire_once_) {
    fire_once_->bAutoToggle = true;
    SetBackgroundCaptionColours(*fire_once_, G());
    fire_once_->resize(220, fire_once_->height());
    fire_once_->SetTextRect(QRect(18, 0, 200, fire_once_->height()));
    fire_once_->SetTextFormat(Qt::AlignVCenter | Qt::AlignLeft);
  }
  MakeButton("button3_nr.png", "button3_ov.png", "button3_ov.png", T("tc_ok"), width() - 112, height() - 40, kOkId);
}

// Characters not allowed in names are cut off as they are typed, with a tip.
void CNewBulletDlg::OnNameEdited() {
  QString t = name_->text();
  QString kept;
  for (QChar c : t)
    if (!Refused(c)) kept += c;
  if (kept != t) {
    // The cursor moves back by the number of removed characters. A cursor at 5 after two refused
    // characters lands at 3, and it never goes below 0.
    const int pos = name_->cursorPosition() - static_cast<int>(t.size() - kept.size());
    name_->setText(kept);
    name_->setCursorPosition(std::max(0, pos));
    tip_ = true;
    update();
  }
}

// At most 56 shots, 85 when the fire is pressed once only (a shot is then
// one event instead of two).
void CNewBulletDlg::LimitCount() {
  bool ok = false;
  const int v = ReadInt(count_, &ok);
  const int max = fire_once_ && fire_once_->IsChecked() ? 85 : 56;
  if (ok && v > max) {
    count_->setText(QString::number(max));
    count_->setCursorPosition(static_cast<int>(count_->text().size()));
  }
}

// The step is stored in a signed byte: above 127 it would point upward.
void CNewBulletDlg::LimitStep() {
  bool ok = false;
  const int v = ReadInt(step_, &ok);
  if (ok && v > 127) {
    step_->setText(QStringLiteral("127"));
    step_->setCursorPosition(3);
  }
}

void CNewBulletDlg::SetFireOnce(bool on) {
  if (fire_once_) fire_once_->SetChecked(on);
  LimitCount();
}

void CNewBulletDlg::OnOk() {
  const QString name = name_->text().trimmed();
  // An empty or all-space name leaves the dialog open and shows nothing.
  if (name.isEmpty()) return;
  NewBulletValues v;
  v.name = name.toStdString();
  bool ok = false;
  // A count that does not parse reads as toInt's 0, and a negative count becomes 0. The count is
  // the only number here without a default of 10.
  v.count = std::max(0, ReadInt(count_, &ok));
  int n = ReadInt(hold_, &ok);
  // Hold, delay and step fall back to 10 when they are unreadable or too small. A hold of 70000
  // becomes 65535 and a hold of 0 becomes 10. A step of -1 becomes 10 and a step above 127 becomes
  // 127.
  v.hold = ok && n >= 1 ? std::min(n, 65535) : 10;
  n = ReadInt(delay_, &ok);
  v.step_delay = ok && n >= 1 ? n : 10;
  n = ReadInt(step_, &ok);
  v.step_y = ok && n >= 0 ? std::min(n, 127) : 10;
  v.fire_once = fire_once_ && fire_once_->IsChecked();
  values_ = v;
  EndDialog(kOk);
}

void CNewBulletDlg::OnCommand(int id) {
  if (id == kOkId) OnOk();
  else if (id == kFireOnceId) LimitCount();
}

void CNewBulletDlg::PaintContent(QPainter& p) {
  p.drawText(QRect(16, 8, width() - 60, 22), Qt::AlignVCenter | Qt::AlignLeft, T("tc_bullet8"));
  p.drawText(QRect(kLeft, kRow1 - 19, 300, 18), Qt::AlignVCenter | Qt::AlignLeft, T("tc_bullet10"));
  // The tip appears once a refused character has been cut, and nothing here clears it again.
  if (tip_)
    p.drawText(QRect(kLeft + 160, kRow1 - 19, 320, 18), Qt::AlignVCenter | Qt::AlignRight, T("tc_tips2"));
  static const char* const kLabels[] = {"tc_bullet11", "tc_bullet12", "tc_bullet13", "tc_bullet17"};
  QFont small = p.font();
  // The labels use a slightly smaller font. In pixels it is 2 less, at least 10; in points it is
  // 1.5 less, at least 7.
  if (small.pixelSize() > 0) small.setPixelSize(std::max(10, small.pixelSize() - 2));
  else small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
  p.setFont(small);
  for (int i = 0; i < 4; ++i)
    p.drawText(QRect(kLeft + i * kCol, kRow2 - 33, kCol - 6, 32), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap,
               T(kLabels[i]));
}

}  // namespace nimbrel
