/*
 * The modal pop-up for one or two integer values. The constructor builds the close, OK and Cancel
 * buttons, and one validated line edit per value, filled with the starting values. Ok parses each
 * field with ReadInt into values_ and ends with OK. Close and Cancel zero values_ and end with a
 * cancel. AskValues wraps the pop-up and copies the result back only on OK, and only as many
 * values as the pop-up has.
 */
#include "ui/popups/query_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "base/log.h"
#include "ui/controls/png_btn.h"
#include "ui/main/page.h"

namespace nimbrel {

namespace {
constexpr int kCloseId = 1, kOkId = 2, kCancelId = 3;

// A decimal integer as the field holds it: an optional sign, then digits;
// anything else ends it (no digits: 0). Clamped to the int range.
int ReadInt(const QString& text) {
  // The sum is kept in a long long so the check against the int maximum can see a value past it
  // before it is cut to int.
  long long v = 0;
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  for (; i < text.size() && text[i].isDigit(); ++i) {
    v = v * 10 + text[i].digitValue();
    // The validator allows ten digits, so this clamp is reachable: "9999999999" reads as
    // 2147483647, and with a leading minus as -2147483647.
    if (v > 0x7FFFFFFFLL) {
      v = 0x7FFFFFFFLL;
      break;
    }
  }
  // Examples: "-12" gives -12, "+" and "" give 0, and "7x3" gives 7.
  return static_cast<int>(negative ? -v : v);
}
}  // namespace

CQueryDlg::CQueryDlg(const UiServices& services, QWidget* owner, const std::array<QString, 2>& labels,
                     const std::array<int, 2>& values, int count)
    : CPopup(services.skin, owner), services_(services), count_(count == 2 ? 2 : 1), labels_(labels),
      values_(values) {
  setWindowTitle(QStringLiteral("NimbrelMsgTopWindow"));
  imgBkg = LoadDefaultSkinImage(services.skin, "msg_nr.png");
  if (imgBkg.isNull()) {
    g_pfnLog("CQueryDlg: msg_nr.png missing");
    return;
  }
  built_ = true;
  const int w = imgBkg.width();
  const int h = imgBkg.height();
  PlaceOverOwner(imgBkg.size());
  const SkinContext& ctx = PopupSkin();
  if (auto* b = CreatePngBtn(ctx, this, imgBkg, "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false, {},
                             w - 36, 10))
    b->SetCtrlId(kCloseId);
  if (auto* b = CreatePngBtn(ctx, this, imgBkg, "button3_nr.png", "button3_ov.png", "button3_nr.png", false, false,
                             QString::fromStdString(services.Text("tc_ok")), w - 244, h - 42))
    b->SetCtrlId(kOkId);
  if (auto* b = CreatePngBtn(ctx, this, imgBkg, "button3_nr.png", "button3_ov.png", "button3_nr.png", false, false,
                             QString::fromStdString(services.Text("tc_cancel")), w - 142, h - 42))
    b->SetCtrlId(kCancelId);
  // Row 0 is the single centred 420 px field. Row 1 is the two 180 px fields side by side;
  // rects[count_ - 1] picks the row.
  const QRect rects[2][2] = {{QRect((w - 420) / 2, 90, 420, 24), QRect()},
                             {QRect(60, 90, 180, 24), QRect(290, 90, 180, 24)}};
  for (int i = 0; i < count_; ++i) {
    auto* e = new QLineEdit(this);
    // The object names start at kFirstEditId, so the fields are named "edit547" and "edit548".
    e->setObjectName(QStringLiteral("edit%1").arg(kFirstEditId + i));
    e->setGeometry(rects[count_ - 1][i]);
    e->setAlignment(Qt::AlignCenter);
    e->setText(QString::number(values_[static_cast<std::size_t>(i)]));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]{0,10}")), e));
    e->setStyleSheet(QStringLiteral("QLineEdit{background:#000000;color:#c8c8c8;border:1px solid #404040;}"));
    edits_[static_cast<std::size_t>(i)] = e;
  }
  if (edits_[0]) edits_[0]->setFocus();
}

void CQueryDlg::Ok() {
  for (int i = 0; i < count_; ++i) values_[static_cast<std::size_t>(i)] = ReadInt(edits_[static_cast<std::size_t>(i)]->text());
  End(kPopupOk);
}

void CQueryDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != msg::kCommand) return;
  if (wParam == kOkId) return Ok();
  if (wParam == kCloseId || wParam == kCancelId) {
    // A cancel zeroes the stored values; AskValues does not copy them back after a cancel, so the
    // caller's array keeps its values.
    values_ = {0, 0};
    End(kPopupCancel);
  }
}

bool CQueryDlg::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      Ok();
      return true;
    }
    // Escape and F1 are swallowed, so Escape does not reach the dialog's reject. Only the close
    // and Cancel buttons cancel.
    if (k == Qt::Key_Escape || k == Qt::Key_F1) return true;
  }
  return CPopup::event(e);
}

void CQueryDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, imgBkg);
  const GlobalSettings* g = services_.gVar;
  // The background is the default skin's, whatever skin is chosen.
  p.setPen(ToQColor(g ? g->clrDefaultSkinTxt : Rgb(200, 200, 200)));
  p.setFont(PopupFont(PopupSkin(), 14, 600));
  for (int i = 0; i < count_; ++i) {
    const QRect f = edits_[static_cast<std::size_t>(i)] ? edits_[static_cast<std::size_t>(i)]->geometry() : QRect();
    // Each label sits 25 px above its field's top edge, left-aligned with the field and elided to
    // 180 px.
    const QRect r(f.left(), f.top() - 25, 180, 21);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(labels_[static_cast<std::size_t>(i)], Qt::ElideRight, r.width()));
  }
}

int AskValues(const UiServices& services, QWidget* owner, const std::array<QString, 2>& labels, int count,
              int* values) {
  if (values == nullptr) return kPopupCancel;
  // With one value only values[0] is read, and values[1] is neither read nor written.
  std::array<int, 2> v{values[0], count == 2 ? values[1] : 0};
  CQueryDlg dlg(services, owner, labels, v, count);
  if (dlg.Run() != kPopupOk) return kPopupCancel;
  const auto out = dlg.Values();
  values[0] = out[0];
  if (dlg.Count() == 2) values[1] = out[1];
  return kPopupOk;
}

}  // namespace nimbrel
