/*
 * Wraps a (message, wParam, lParam) triple or a core Event in a Qt event and delivers it to a
 * widget. Posting queues it for the target's event loop, and sending handles it at once.
 * MessageWidget::event unpacks either kind into OnMessage or OnEvent, and QtEventSink forwards the
 * core's events through PostCoreEvent.
 */
#include "ui/controls/ui_message.h"

#include <QCoreApplication>

namespace nimbrel {

void PostCoreEvent(QObject* target, const Event& event) {
  if (target == nullptr) return;
  // Qt's postEvent takes ownership of the heap event and deletes it after delivery.
  QCoreApplication::postEvent(target, new CoreEvent(event));
}

void PostUiMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  if (target == nullptr) return;
  QCoreApplication::postEvent(target, new UiMessageEvent(message, wParam, lParam));
}

void SendUiMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  if (target == nullptr) return;
  // sendEvent does not take ownership, so a stack event is enough here.
  UiMessageEvent e(message, wParam, lParam);
  QCoreApplication::sendEvent(target, &e);
}

void MessageWidget::OnMessage(std::uint32_t, std::uintptr_t, std::intptr_t) {}

void MessageWidget::OnEvent(const Event&) {}

// Returning true marks the private events as consumed; every other type goes to QWidget's
// handling.
bool MessageWidget::event(QEvent* e) {
  if (e->type() == kUiMessageEvent) {
    auto* m = static_cast<UiMessageEvent*>(e);
    OnMessage(m->message(), m->wParam(), m->lParam());
    return true;
  }
  if (e->type() == kCoreEventType) {
    OnEvent(static_cast<CoreEvent*>(e)->event());
    return true;
  }
  return QWidget::event(e);
}

void QtEventSink::Post(Event event) { PostCoreEvent(target_, event); }

}  // namespace nimbrel
