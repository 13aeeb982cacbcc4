// The on-screen notification of the mouse's buttons (DPI level, value, Y
// value, mode): a topmost window at (50, 50) that never takes the focus,
// shaped by notify.png (RGB 34,32,32 is cut out), shown at alpha 200, held
// 400 ms, then faded by 10 every 20 ms and hidden. Its timers run only
// while it is shown.
#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/controls/skin.h"

namespace nimbrel {

class CNotifyDlg : public QWidget {
 public:
  static constexpr int kStartAlpha = 200;
  static constexpr int kHoldMs = 400;
  static constexpr int kFadeStepMs = 20;

  explicit CNotifyDlg(const SkinContext& ctx);

  void ShowNotify(const QString& dpi, const QString& value, const QString& y, const QString& mode);
  // Images again (after a skin change; the pop-ups use the default skins).
  void ReloadSkin(const SkinContext& ctx);
  int Alpha() const { return nAlpha; }
  bool Holding() const { return hold_.isActive(); }
  bool Fading() const { return fade_.isActive(); }
  // One step of the fade (what the 20 ms timer does; tests call it).
  void FadeStep();
  QString Text(int band) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void timerEvent(QTimerEvent* e) override;
  void hideEvent(QHideEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent*) override {}

 private:
  SkinContext ctx_;
  QImage imgBkg;
  QString strDpi, strValue, strY, strMode;
  int nAlpha = kStartAlpha;
  QBasicTimer hold_;
  QBasicTimer fade_;
};

}  // namespace nimbrel
