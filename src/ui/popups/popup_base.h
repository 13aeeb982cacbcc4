// What every skinned pop-up shares: a frameless modal dialog that takes the
// private messages of its buttons, is dragged by a press anywhere on its
// body, paints itself from its state only, and is placed over its owner
// (or on the screen when that would put it off-screen).
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <cstdint>

#include "app/events.h"
#include "ui/controls/skin.h"

namespace nimbrel {

// The results the callers read: OK 1, cancel 2.
inline constexpr int kPopupOk = 1;
inline constexpr int kPopupCancel = 2;

class CPopup : public QDialog {
 public:
  CPopup(const SkinContext& ctx, QWidget* owner);

  // Runs modally; kPopupOk or kPopupCancel. A pop-up that could not be
  // built (its background is missing) returns kPopupCancel at once.
  virtual int Run();
  // Ends the pop-up with a result (OK 1, cancel 2).
  void End(int result);

  // The skin of the pop-ups: the default skins folder, whatever skin is
  // chosen.
  const SkinContext& PopupSkin() const { return popup_ctx_; }

 protected:
  // Private messages from the buttons (msg::kCommand with the control id).
  virtual void OnMessage(std::uint32_t /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {}
  // The core's events (the progress pop-up's apply progress).
  virtual void OnEvent(const Event& /*event*/) {}
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  // Size to the background and centre over the owner's window; off-screen
  // results centre on the screen, 10 on an axis that does not fit.
  void PlaceOverOwner(QSize size);
  // Closing by the window manager is a cancel.
  void reject() override { End(kPopupCancel); }

  SkinContext popup_ctx_;
  QImage imgBkg;
  bool built_ = false;

 private:
  bool dragging_ = false;
  QPoint drag_offset_;
};

// "MS Shell Dlg" of the given pixel size and weight (the application font
// when one was loaded).
QFont PopupFont(const SkinContext& ctx, int pixel_size, int weight);

}  // namespace nimbrel
