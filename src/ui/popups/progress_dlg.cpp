/*
 * The modal progress pop-up of an apply. The constructor loads the background; if it is missing,
 * built_ stays false and Run cancels at once. OnEvent turns ApplyProgress into SetPos and
 * ApplyDone into Finished. SetPos repaints the bar in proportion to the position, and Finished
 * ends the pop-up if it is visible. If it was called before Run, Run returns cancel without
 * showing the pop-up.
 */
#include "ui/popups/progress_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "base/log.h"
#include "base/user_prompts.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/ui_message.h"

namespace nimbrel {

namespace {
constexpr int kCloseId = 1;
}

CProgressDlg::CProgressDlg(const SkinContext& ctx, QWidget* owner, const QString& caption)
    : CPopup(ctx, owner), strCaption(caption) {
  setWindowTitle(QStringLiteral("MyProgressDlg"));
  imgBkg = LoadDefaultSkinImage(ctx, "progress_nr.png");
  if (imgBkg.isNull()) {
    g_pfnLog("CProgressDlg: progress_nr.png missing");
    if (ctx.prompts) ctx.prompts->MessageBox("Error", "ProgressDlg skin loss");
    // This returns before built_ is set, so Run returns kPopupCancel without showing anything.
    return;
  }
  imgBar = LoadDefaultSkinImage(ctx, "progress_ov.png");
  built_ = true;
  PlaceOverOwner(imgBkg.size());
  close_ = CreatePngBtn(PopupSkin(), this, imgBkg, "exit_nr.png", "exit_ov.png", "exit_ov.png", false, false, {},
                        489, 8);
  if (close_) close_->SetCtrlId(kCloseId);
}

int CProgressDlg::Run() {
  // finished_ covers an apply that ended before the pop-up was run, so it is never left open
  // waiting for an ApplyDone that already came.
  if (!built_ || finished_) return kPopupCancel;
  return CPopup::Run();
}

void CProgressDlg::SetPos(int pos) {
  if (bDebug) {
    g_pfnLog("CProgressDlg::OnSetPos = %d", pos);
    g_pfnLog("SetPos m_iPos=%d", pos);
  }
  // Example: with the range 0 to 100, a position of 150 or -5 shows 0.
  m_iPos = pos >= nMin && pos <= nMax ? pos : nMin;
  repaint();
}

void CProgressDlg::Finished() {
  finished_ = true;
  if (isVisible()) End(kPopupOk);
}

void CProgressDlg::OnMessage(std::uint32_t message, std::uintptr_t control_id, std::intptr_t) {
  if (message == msg::kCommand && control_id == kCloseId) End(kPopupCancel);
}

void CProgressDlg::OnEvent(const Event& event) {
  if (const auto* progress = std::get_if<ApplyProgress>(&event)) return SetPos(progress->percent);
  if (std::holds_alternative<ApplyDone>(event)) Finished();
}

bool CProgressDlg::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    // These keys are swallowed so that the dialog's default Enter and Escape handling cannot close
    // the pop-up while the apply runs.
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Space) return true;
  }
  return CPopup::event(e);
}

void CProgressDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, imgBkg);
  if (!imgBar.isNull() && nMax > nMin) {
    // Example: position 50 in the range 0 to 100 on the 441 px bar draws the left 50 × 441 / 100 =
    // 220 px of the bar image.
    const int w = (m_iPos - nMin) * rcBar.width() / (nMax - nMin);
    if (w > 0) p.drawImage(QPoint(rcBar.left(), rcBar.top()), imgBar, QRect(0, 0, w, rcBar.height()));
  }
  p.setPen(Qt::white);
  p.setFont(PopupFont(PopupSkin(), 14, 300));
  p.drawText(rcCaption, Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(strCaption, Qt::ElideRight, rcCaption.width()));
}

}  // namespace nimbrel
