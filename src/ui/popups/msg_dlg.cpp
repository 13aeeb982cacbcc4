/*
 * Shows the message pop-up: a plain message, a yes/no query, text input, number input or key
 * capture, chosen by nType. The constructor builds everything from the default skin's
 * "msg_nr.png". Without it, built_ stays false and Run returns cancel. Run calls Prepare, which
 * copies the capture flags and, for combination recording, creates the four modifier boxes once;
 * then it runs the popup. Keys reach FilterKey both through event() and through the field's event
 * filter. Ok reads the answer for the type into nNumber, strInput or the capture and ends with
 * kPopupOk.
 */
#include "ui/popups/msg_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <chrono>

#include "base/log.h"
#include "ui/controls/png_btn.h"
#include "ui/main/key_event_vk.h"
#include "ui/main/page.h"

namespace nimbrel {

namespace {

// Monotonic milliseconds, which KeyCapture::OnKey uses to measure the one-second restart.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Characters a name may not hold: they would break the file names and
// menus the names end up in.
bool Forbidden(QChar c) {
  // Besides the ASCII set, the full-width exclamation mark and the full-width yen sign are
  // refused.
  static const QString kChars = QStringLiteral("&%$#@*!()+=<>[]{}|.,?;:\"'/\\");
  return kChars.contains(c) || c.unicode() == 0xFF01 || c.unicode() == 0xFFE5;
}

// Index 1 has no name because paintEvent draws the Ctrl label from tc_ctrl. The order Shift, Ctrl,
// Alt, Win matches the boxes.
const char* const kModifierNames[4] = {"Shift", nullptr, "Alt", "Win"};
constexpr std::uint8_t kModifierBits[4] = {modbit::kLShift, modbit::kLCtrl, modbit::kLAlt, modbit::kLWin};

}  // namespace

CMsgDlg::CMsgDlg(const UiServices& services, QWidget* owner, int type, const QString& text)
    : CPopup(services.skin, owner), nType(type), strText(text), services_(services),
      capture_(ProcessCaptureHistory()) {
  setWindowTitle(QStringLiteral("NimbrelMsgTopWindow"));
  imgBkg = LoadDefaultSkinImage(services.skin, "msg_nr.png");
  if (imgBkg.isNull()) {
    g_pfnLog("CMsgDlg: msg_nr.png missing");
    return;  // Run() answers cancel
  }
  imgIcon = LoadDefaultSkinImage(services.skin, "msgico.png");
  built_ = true;
  const int w = imgBkg.width();
  const int h = imgBkg.height();
  PlaceOverOwner(imgBkg.size());

  const SkinContext& ctx = PopupSkin();
  close_ = CreatePngBtn(ctx, this, imgBkg, "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false, {}, w - 36, 10);
  if (close_) close_->SetCtrlId(kCloseId);
  const QString ok_text = Q(services.Text("tc_ok"));
  const QString cancel_text = Q(services.Text("tc_cancel"));
  // A plain message has only OK, placed where Cancel stands for other types. Otherwise OK sits 102
  // pixels to its left.
  const QPoint ok_at = nType == kMessage ? QPoint(w - 142, h - 42) : QPoint(w - 244, h - 42);
  ok_ = CreatePngBtn(ctx, this, imgBkg, "button3_nr.png", "button3_ov.png", "button3_nr.png", false, false, ok_text,
                     ok_at.x(), ok_at.y());
  if (ok_) ok_->SetCtrlId(kOkId);
  if (nType != kMessage) {
    cancel_ = CreatePngBtn(ctx, this, imgBkg, "button3_nr.png", "button3_ov.png", "button3_nr.png", false, false,
                           cancel_text, w - 142, h - 42);
    if (cancel_) cancel_->SetCtrlId(kCancelId);
  }

  if (nType == kTextInput || nType == kNumberInput || nType == kKeyCapture) {
    // The 400-wide field is centred; for example, a 500-wide background puts it at x 50.
    const int x0 = (w - 400) / 2;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit%1").arg(kEditId));
    edit_->setGeometry(x0, 95, 400, 24);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setFont(PopupFont(ctx, 16, 600));
    edit_->setMaxLength(kMaxInput);
    const GlobalSettings* g = services.gVar;
    const QColor bkg = ToQColor(g ? g->clrEditBkg : Rgb(20, 20, 20));
    const QColor txt = ToQColor(g ? g->clrTxt : Rgb(200, 200, 200));
    const QColor frame = ToQColor(g ? g->clrPopWndFrame : Rgb(35, 35, 35));
    edit_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;}")
                             .arg(bkg.name(), txt.name(), frame.name()));
    // Digits of any length are accepted here; Ok limits the value.
    if (nType == kNumberInput)
      edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    // In key capture the field only displays; keys go to the pop-up itself, which takes strong
    // focus below.
    if (nType == kKeyCapture) {
      edit_->setReadOnly(true);
      edit_->setFocusPolicy(Qt::NoFocus);
    } else {
      edit_->setFocus();
    }
    // Every change of a text input is checked for forbidden characters.
    if (nType == kTextInput) connect(edit_, &QLineEdit::textChanged, this, [this] { CheckInputText(); });
    edit_->installEventFilter(this);
    // The hint line right under the field, as wide as it: lower down it
    // would run into the OK button, and narrower it would cut the hint.
    rcHint = QRect(x0, 119 + 4, 400, 16);
  }
  capture_.nKbType = services.gVar ? services.gVar->nKbType : 0;
  if (nType == kKeyCapture) setFocusPolicy(Qt::StrongFocus);
}

int CMsgDlg::Run() {
  if (!built_) return kPopupCancel;
  Prepare();
  if (nType == kKeyCapture) setFocus();
  return CPopup::Run();
}

void CMsgDlg::Prepare() {
  if (!built_) return;
  capture_.bSingleKey = bSingleKey;
  capture_.bComboRec = bComboRec;
  // The boxes are made only when key capture records combinations and no first box exists yet.
  if (nType == kKeyCapture && bComboRec && checks_[0] == nullptr) {
    const int x0 = (imgBkg.width() - 400) / 2;
    const int y = 119 + 15;
    const std::string ctrl = services_.Text("tc_ctrl");
    // 80 pixels apart: a box (17), a gap (5) and a label of up to 50 pixels
    // ("Shift", "Strg") do not fit in 50.
    for (int i = 0; i < 4; ++i) {
      // Boxes at x0 + 2, + 82, + 162 and + 242; each label starts 22 pixels right of its box and
      // is 55 wide.
      const int x = x0 + 2 + 80 * i;
      CPngBtn* box = CreatePngBtn(PopupSkin(), this, imgBkg, "Check_nr.png", "Check_nr.png", "Check_dn.png", true,
                                  false, {}, x, y);
      if (box == nullptr) continue;
      box->bAutoToggle = true;
      box->SetCtrlId(kCheckFirstId + i);
      checks_[static_cast<std::size_t>(i)] = box;
      check_labels_[static_cast<std::size_t>(i)] = QRect(x + 17 + 5, y, 55, 17);
    }
    (void)ctrl;
  }
}

// The flags are copied again on each key, so a change made after Run still applies.
void CMsgDlg::CaptureKey(int vk, bool up) {
  capture_.bSingleKey = bSingleKey;
  capture_.bComboRec = bComboRec;
  capture_.OnKey(vk, up, NowMs());
  // The field always shows the whole combination, not the last key.
  if (edit_ && services_.keys) {
    const Combination& c = capture_.capture();
    edit_->setText(Q(CaptureName(c.modifiers, c.key1, c.key2, *services_.keys)));
  }
}

// Cuts the text at its first forbidden character, e.g. "ab.cd" becomes "ab", and shows the
// tc_tips2 hint. The blocker keeps setText from calling this again, and only the hint rectangle is
// repainted.
void CMsgDlg::CheckInputText() {
  if (edit_ == nullptr) return;
  const QString text = edit_->text();
  int cut = -1;
  for (int i = 0; i < text.size(); ++i)
    if (Forbidden(text[i])) {
      cut = i;
      break;
    }
  if (cut >= 0) {
    const QSignalBlocker block(edit_);
    edit_->setText(text.left(cut));
    edit_->setCursorPosition(cut);
    strHint = Q(services_.Text("tc_tips2"));
  } else {
    strHint.clear();
  }
  update(rcHint);
}

void CMsgDlg::Ok() {
  if (nType == kNumberInput) {
    const QString t = edit_ ? edit_->text() : QString();
    // Stops at the first non-digit, or once the value passes 10^9, and then caps it at 2147483647.
    // For example, "99999999999" stops after ten digits at 9999999999 and is capped; empty text
    // gives 0.
    long long v = 0;
    for (QChar c : t) {
      if (!c.isDigit() || v > 1000000000LL) break;
      v = v * 10 + c.digitValue();
    }
    nNumber = static_cast<int>(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
  } else if (nType == kTextInput) {
    strInput = edit_ ? edit_->text().left(kMaxInput) : QString();
    // An empty text input ends as a cancel.
    if (strInput.isEmpty()) return End(kPopupCancel);
  } else if (nType == kKeyCapture && bComboRec) {
    std::uint8_t bits = 0;
    // Box order on screen: Shift, Ctrl, Alt, Win.
    for (int i = 0; i < 4; ++i)
      if (checks_[static_cast<std::size_t>(i)] && checks_[static_cast<std::size_t>(i)]->IsChecked())
        bits |= kModifierBits[i];
    // Checked boxes add left-side bits to the captured combination.
    capture_.AddModifiers(bits);
  }
  End(kPopupOk);
}

void CMsgDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  const int id = static_cast<int>(wParam);
  if (id == kOkId) return Ok();
  if (id == kCloseId || id == kCancelId) {
    // Close and Cancel reset nNumber to 0 before ending with cancel.
    nNumber = 0;
    return End(kPopupCancel);
  }
}

bool CMsgDlg::FilterKey(QKeyEvent* e) {
  const bool up = e->type() == QEvent::KeyRelease;
  if (nType == kKeyCapture) {
    // Key capture takes every key event, Return and Esc included, and drops auto-repeats before
    // they reach the capture.
    if (!e->isAutoRepeat()) CaptureKey(VirtualKeyOf(*e), up);
    return true;
  }
  // For the other types, key releases pass through, and Return or Enter answers OK.
  if (up) return false;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Ok();
      return true;
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_F1:
      // Space would press a focused button and Esc would cancel: neither is
      // an answer here.
      return e->key() != Qt::Key_Space || nType == kMessage || nType == kQuery;
    default:
      return false;
  }
}

bool CMsgDlg::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    if (FilterKey(static_cast<QKeyEvent*>(e))) return true;
  }
  // Accepting the shortcut override lets keys that would trigger shortcuts arrive as key presses
  // for the capture.
  if (e->type() == QEvent::ShortcutOverride && nType == kKeyCapture) {
    e->accept();
    return true;
  }
  return CPopup::event(e);
}

bool CMsgDlg::eventFilter(QObject* watched, QEvent* e) {
  // The field's key events go through the same rules, and FilterKey's answer decides whether the
  // field still sees them.
  if (watched == edit_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease))
    return FilterKey(static_cast<QKeyEvent*>(e));
  return CPopup::eventFilter(watched, e);
}

void CMsgDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, imgBkg);
  const GlobalSettings* g = services_.gVar;
  // The background is the default skin's, whatever skin is chosen.
  p.setPen(ToQColor(g ? g->clrDefaultSkinTxt : Rgb(200, 200, 200)));
  p.setFont(PopupFont(PopupSkin(), 16, 600));
  // The icon is drawn only for a plain message.
  if (nType == kMessage && !imgIcon.isNull()) p.drawImage(45, 85, imgIcon);
  if (!strText.isEmpty()) {
    // Wrapped at words; the rectangle gives the width, the text may run
    // below it (down to the buttons) rather than be cut.
    const bool wide = nType == kMessage || nType == kQuery;
    // Message and query text wraps in a block 370 wide from (100, 90) down to 50 above the bottom.
    // Other types get one 400 × 20 line at (65, 70).
    const QRect r = wide ? QRect(100, 90, 370, height() - 50 - 90) : QRect(65, 70, 400, 20);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRect need = p.fontMetrics().boundingRect(r, flags, strText);
    // Non-wide text that would need more than the 20-pixel line is drawn on one line, cut with an
    // ellipsis.
    if (wide || need.height() <= r.height()) {
      p.drawText(r, flags, strText);
    } else {
      p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                 p.fontMetrics().elidedText(strText, Qt::ElideRight, r.width()));
    }
  }
  if (!strHint.isEmpty()) {
    p.setFont(PopupFont(PopupSkin(), 13, 400));
    p.drawText(rcHint, Qt::AlignLeft | Qt::AlignVCenter, strHint);
  }
  const std::string ctrl = services_.Text("tc_ctrl");
  p.setFont(PopupFont(PopupSkin(), 14, 600));
  for (int i = 0; i < 4; ++i) {
    if (checks_[static_cast<std::size_t>(i)] == nullptr) continue;
    // The Ctrl box is labelled with tc_ctrl when it is not empty and "Ctrl" otherwise.
    const QString label = i == 1 ? (ctrl.empty() ? QStringLiteral("Ctrl") : Q(ctrl)) : QString::fromLatin1(kModifierNames[i]);
    p.drawText(check_labels_[static_cast<std::size_t>(i)], Qt::AlignLeft | Qt::AlignVCenter, label);
  }
}

// Blocks until the message is closed.
void ShowMsg(const UiServices& services, QWidget* owner, const QString& text) {
  CMsgDlg dlg(services, owner, CMsgDlg::kMessage, text);
  dlg.Run();
}

// True only for OK; Cancel, the close button or a failed build give false.
bool AskYesNo(const UiServices& services, QWidget* owner, const QString& text) {
  CMsgDlg dlg(services, owner, CMsgDlg::kQuery, text);
  return dlg.Run() == kPopupOk;
}

}  // namespace nimbrel
