/*
 * Shared behaviour of the skinned modal pop-ups. The constructor points the pop-up skin at the
 * default skins folder, and Run and End reduce every result to OK or cancel. event routes the
 * application's UI-message and core events to the virtual OnMessage and OnEvent handlers. The
 * mouse handlers let a left press anywhere drag the window, and PlaceOverOwner sizes and positions
 * it.
 */
#include "ui/popups/popup_base.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "ui/controls/ui_message.h"

namespace nimbrel {

CPopup::CPopup(const SkinContext& ctx, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), popup_ctx_(ctx) {
  // Every pop-up loads its images from the default skins folder, whichever skin is chosen.
  popup_ctx_.skin_dir = ctx.default_dir;
  setModal(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int CPopup::Run() {
  if (!built_) return kPopupCancel;
  const int r = exec();
  // Any result other than OK counts as a cancel, including the 0 that exec returns when the dialog
  // is rejected.
  return r == kPopupOk ? kPopupOk : kPopupCancel;
}

void CPopup::End(int result) { done(result == kPopupOk ? kPopupOk : kPopupCancel); }

bool CPopup::event(QEvent* e) {
  if (e->type() == kUiMessageEvent) {
    auto* m = static_cast<UiMessageEvent*>(e);
    OnMessage(m->message(), m->wParam(), m->lParam());
    return true;
  }
  if (e->type() == kCoreEventType) {
    OnEvent(static_cast<CoreEvent*>(e)->event());
    return true;
  }
  return QDialog::event(e);
}

void CPopup::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QDialog::mousePressEvent(e);
  // The press acts as one on a caption bar: the window system moves the
  // window where it can, else we follow the pointer ourselves.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  // A manual drag starts only when the window system cannot move the window; the offset keeps the
  // pointer at the same spot on the window while mouseMoveEvent follows it.
  dragging_ = true;
  drag_offset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CPopup::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) move(e->globalPosition().toPoint() - drag_offset_);
}

void CPopup::mouseReleaseEvent(QMouseEvent* e) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(e);
}

void CPopup::PlaceOverOwner(QSize size) {
  setFixedSize(size);
  QRect owner;
  if (QWidget* p = parentWidget()) owner = QRect(p->window()->mapToGlobal(QPoint(0, 0)), p->window()->size());
  QRect screen(0, 0, 1920, 1080);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry();
  // With no owner the position is -1, so it counts as off-screen and the pop-up is centred on the
  // screen.
  int x = owner.isValid() ? owner.x() + (owner.width() - size.width()) / 2 : -1;
  int y = owner.isValid() ? owner.y() + (owner.height() - size.height()) / 2 : -1;
  const bool off = x < 0 || x > screen.width() || y < 0 || y > screen.height();
  if (off) {
    auto axis = [](int screen_len, int len) {
      // Example: for a 1080 px screen and a 300 px pop-up the result is (1080 - 300) / 2 = 390. A
      // pop-up within 2 px of the screen's length or larger is placed at 10.
      if (screen_len < len + 2) return 10;
      const int v = (screen_len - len) / 2;
      return v > screen_len ? 10 : v;
    };
    x = screen.x() + axis(screen.width(), size.width());
    y = screen.y() + axis(screen.height(), size.height());
  }
  move(x, y);
}

QFont PopupFont(const SkinContext& ctx, int pixel_size, int weight) {
  QFont font = ctx.app_font ? *ctx.app_font : QFont(QStringLiteral("MS Shell Dlg"));
  font.setPixelSize(pixel_size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace nimbrel
