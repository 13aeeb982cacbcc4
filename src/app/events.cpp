/*
 * Maps each Event alternative to its type name for log lines, such as the queue-full message in
 * EventQueue::Post. The overload set has one lambda per alternative, so a new event type without
 * its own lambda here fails to compile in std::visit.
 */
#include "app/events.h"

namespace nimbrel {

const char* EventName(const Event& event) {
  return std::visit(EventHandlers{
                        [](const MouseNotification&) { return "MouseNotification"; },
                        [](const MonitorNotice&) { return "MonitorNotice"; },
                        [](const SwitchKey&) { return "SwitchKey"; },
                        [](const ApplyProgress&) { return "ApplyProgress"; },
                        [](const ApplyDone&) { return "ApplyDone"; },
                        [](const DevicePlugged&) { return "DevicePlugged"; },
                        [](const SystemResumed&) { return "SystemResumed"; },
                        [](const ReapplyDue&) { return "ReapplyDue"; },
                        [](const ShowRequest&) { return "ShowRequest"; },
                    },
                    event);
}

}  // namespace nimbrel
