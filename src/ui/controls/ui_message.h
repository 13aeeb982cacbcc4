// Private messages between widgets. The numbers are the ones every page is
// written against (2048 slider value, 1143 menu choice, ...); on Qt they
// travel as posted events carrying (message, wParam, lParam), and a widget
// that wants them derives from MessageWidget and overrides OnMessage.
//
// The core's typed events (apply progress, a second start's show request,
// ...) reach a widget the same way, as a CoreEvent: QtEventSink posts them
// to one object, and MessageWidget and CPopup hand them to OnEvent.
#pragma once

#include <QEvent>
#include <QWidget>
#include <cstdint>

#include "app/events.h"

class QObject;

namespace nimbrel {

namespace msg {
// The ordinary command a control sends to its owner: wParam = control id,
// lParam = the control (a QWidget*).
inline constexpr std::uint32_t kCommand = 0x0111;
inline constexpr std::uint32_t kMenuChoice = 1143;    // skinned menu choice
inline constexpr std::uint32_t kSliderValue = 2048;   // slider value (released)
inline constexpr std::uint32_t kSliderMoving = 2049;  // slider value (dragging)
}  // namespace msg

inline const QEvent::Type kUiMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x477);

class UiMessageEvent : public QEvent {
 public:
  UiMessageEvent(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
      : QEvent(kUiMessageEvent), message_(message), wParam_(wParam), lParam_(lParam) {}
  std::uint32_t message() const { return message_; }
  std::uintptr_t wParam() const { return wParam_; }
  std::intptr_t lParam() const { return lParam_; }

 private:
  std::uint32_t message_;
  std::uintptr_t wParam_;
  std::intptr_t lParam_;
};

// One of the core's events on its way to a widget.
inline const QEvent::Type kCoreEventType = static_cast<QEvent::Type>(QEvent::User + 0x478);

class CoreEvent : public QEvent {
 public:
  explicit CoreEvent(Event event) : QEvent(kCoreEventType), event_(event) {}
  const Event& event() const { return event_; }

 private:
  Event event_;
};

// Queues the core's event for target (any thread); handled on target's
// thread from the event loop. A null target is ignored.
void PostCoreEvent(QObject* target, const Event& event);

// Queues the message for target (any thread); it is handled on target's
// thread from the event loop. A null target is ignored.
void PostUiMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam);
// Delivers at once, on the calling (GUI) thread.
void SendUiMessage(QObject* target, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam);

// A widget that receives private messages.
class MessageWidget : public QWidget {
 public:
  explicit MessageWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
      : QWidget(parent, flags) {}

 protected:
  virtual void OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  // One of the core's events; the default ignores it.
  virtual void OnEvent(const Event& event);
  bool event(QEvent* e) override;
};

// The core's EventSink for worker threads: posts to one target object.
class QtEventSink : public EventSink {
 public:
  explicit QtEventSink(QObject* target) : target_(target) {}
  void Post(Event event) override;

 private:
  QObject* target_;
};

}  // namespace nimbrel
