// The progress pop-up of an apply: titled "MyProgressDlg", a background
// (progress_nr.png), a bar image (progress_ov.png) drawn up to the position,
// a caption, and a close button. The apply thread feeds it through the
// window's ProgressWindows seam: ApplyProgress carries the position,
// ApplyDone ends it. It also ends when the apply it shows ended without
// closing it (Finished()), so it can never stay open.
#pragma once

#include <QString>

#include "ui/popups/popup_base.h"

namespace nimbrel {

class CPngBtn;

class CProgressDlg : public CPopup {
 public:
  // caption: the text in the caption rectangle.
  CProgressDlg(const SkinContext& ctx, QWidget* owner, const QString& caption);

  QRect rcCaption{15, 12, 440, 20};    // (15, 12)-(455, 32)
  QRect rcBar{45, 101, 441, 22};       // (45, 101)-(486, 123)
  int nMin = 0;
  int nMax = 100;
  int m_iPos = 0;
  bool bDebug = false;

  // ApplyProgress: the position, the minimum when out of range.
  void SetPos(int pos);
  // The apply ended (closed it or not): the pop-up ends.
  void Finished();
  bool built() const { return built_; }
  int Run() override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
  void OnMessage(std::uint32_t message, std::uintptr_t control_id, std::intptr_t) override;
  void OnEvent(const Event& event) override;

 private:
  QImage imgBar;
  QString strCaption;
  CPngBtn* close_ = nullptr;
  bool finished_ = false;
};

}  // namespace nimbrel
