#include "ui/controls/ui_message.h"

#include <QCoreApplication>

namespace nimbrel {

void PostUiMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  if (target == nullptr) return;
  QCoreApplication::postEvent(target, new UiMessageEvent(message, wParam, lParam));
}

void SendUiMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  if (target == nullptr) return;
  UiMessageEvent e(message, wParam, lParam);
  QCoreApplication::sendEvent(target, &e);
}

void MessageWidget::OnMessage(std::uint32_t, std::uintptr_t, std::intptr_t) {}

bool MessageWidget::event(QEvent* e) {
  if (e->type() == kUiMessageEvent) {
    auto* m = static_cast<UiMessageEvent*>(e);
    OnMessage(m->message(), m->wParam(), m->lParam());
    return true;
  }
  return QWidget::event(e);
}

void QtMessageSink::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  PostUiMessage(target_, message, wParam, lParam);
}

}  // namespace nimbrel
