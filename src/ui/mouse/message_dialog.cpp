/*
 * Turns private UI message events into OnMessage calls, which the base class ignores and
 * subclasses override. It also lets the frameless window be dragged: a left press records the
 * offset from the window's corner, moves keep that offset while the left button is held, and
 * release ends the drag.
 */
#include "ui/mouse/message_dialog.h"

#include <QMouseEvent>

#include "ui/controls/ui_message.h"

namespace nimbrel {

MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setWindowTitle(QStringLiteral("NimbrelMsgTopWindow"));
  setModal(true);
}

void MessageDialog::OnMessage(std::uint32_t, std::uintptr_t, std::intptr_t) {}

bool MessageDialog::event(QEvent* e) {
  if (e->type() == kUiMessageEvent) {
    auto* m = static_cast<UiMessageEvent*>(e);
    OnMessage(m->message(), m->wParam(), m->lParam());
    return true;
  }
  return QDialog::event(e);
}

void MessageDialog::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) drag_from_ = e->globalPosition().toPoint() - pos();
}

void MessageDialog::mouseMoveEvent(QMouseEvent* e) {
  if (drag_from_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *drag_from_);
}

void MessageDialog::mouseReleaseEvent(QMouseEvent*) { drag_from_.reset(); }

}  // namespace nimbrel
