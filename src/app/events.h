// What the worker threads (the mouse's service thread, the keyboard monitor,
// the apply threads, the hot-plug and wake-up watches, a second start of the
// program) tell the main thread. Each event is a small struct; they travel
// as one Event through an EventSink, and the front ends handle them by type
// (std::visit). Nothing outside the process sees them, so they carry no
// message numbers.
#pragma once

#include <cstdint>
#include <variant>

namespace nimbrel {

// The mouse's notification report (07 <mode> <dpi> <unused> <w2> <rate> ..),
// bytes 1, 2, 4 and 5 as the handler names them; byte 3 is not read.
struct MouseNotification {
  std::uint8_t w0 = 0;  // mode number 1..3
  std::uint8_t w1 = 0;  // DPI ordinal among the levels in use (low nibble)
  std::uint8_t w2 = 0;  // passed on, logged only
  std::uint8_t w3 = 0;  // report-rate code 1..4, 0 none
  friend bool operator==(const MouseNotification&, const MouseNotification&) = default;
};

// A notice the main window accepts and only logs; nothing in the program
// posts it.
struct MonitorNotice {
  std::uint8_t nMajor = 0;
  std::uint8_t nMinor = 0;
  friend bool operator==(const MonitorNotice&, const MonitorNotice&) = default;
};

// One of the combo keyboard's key-switch keys: the mouse key table it asks
// for. Any number may arrive; the handler refuses those above 2.
struct SwitchKey {
  int table = 0;
  friend bool operator==(const SwitchKey&, const SwitchKey&) = default;
};

// An apply's progress, 0..100, for its progress window.
struct ApplyProgress {
  int percent = 0;
  friend bool operator==(const ApplyProgress&, const ApplyProgress&) = default;
};

// The apply ended (or was dropped): its progress window closes.
struct ApplyDone {
  friend bool operator==(const ApplyDone&, const ApplyDone&) = default;
};

// A device arrived or left. Which one the hub keeps beside the queue, so
// that a burst can drop what a later change supersedes.
struct DevicePlugged {
  bool arrived = false;
  friend bool operator==(const DevicePlugged&, const DevicePlugged&) = default;
};

// The system woke from sleep.
struct SystemResumed {
  friend bool operator==(const SystemResumed&, const SystemResumed&) = default;
};

// A re-apply's settle time after a plug-in or a wake-up ran out.
struct ReapplyDue {
  friend bool operator==(const ReapplyDue&, const ReapplyDue&) = default;
};

// A second start of the program asked this one to show its window.
struct ShowRequest {
  friend bool operator==(const ShowRequest&, const ShowRequest&) = default;
};

using Event = std::variant<MouseNotification, MonitorNotice, SwitchKey, ApplyProgress, ApplyDone, DevicePlugged,
                           SystemResumed, ReapplyDue, ShowRequest>;

// The event's name for the log.
const char* EventName(const Event& event);

// For std::visit with one lambda per event type.
template <class... Handlers>
struct EventHandlers : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
EventHandlers(Handlers...) -> EventHandlers<Handlers...>;

// Where a worker posts its events: the main thread's queue, or a window
// that takes them on its own thread. Post may be called from any thread and
// never blocks on the receiver.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void Post(Event event) = 0;
};

}  // namespace nimbrel
