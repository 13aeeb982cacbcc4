#include "devices/hid/service_thread.h"

#include <array>

#include "app/events.h"
#include "base/log.h"
#include "base/pacer.h"
#include "devices/hid/device_events.h"
#include "devices/hid/drv_vesk.h"

namespace nimbrel {

ServiceThread::ServiceThread(CDrvVesk& mouse, EventSink& sink, Pacer& pacer)
    : mouse_(mouse), sink_(sink), pacer_(pacer) {}

ServiceThread::~ServiceThread() { Stop(); }

void ServiceThread::Start() {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ServiceThread::Stop() {
  stop_ = true;
  mouse_.Stop();
  if (thread_.joinable()) thread_.join();
}

void ServiceThread::Run() {
  g_pfnLog("ServiceThread Start");
  while (!stop_ && !mouse_.Stopping()) {
    pacer_.Wait(20);
    // The session keeps the collection alive while the read runs, and its
    // signal fires when the driver closes its handles or stops.
    CDrvVesk::NotifySession session = mouse_.Notify();
    if (!session.device || !session.closed) {
      pacer_.Wait(100);
      continue;
    }
    if (stop_) break;
    // Room for a longer report than the collection declares, so that an
    // odd one is seen whole and refused rather than cut to size.
    std::array<std::uint8_t, 10> buffer{};
    buffer[0] = kNotifyReportId;
    const ReadResult result = session.device->ReadInput(buffer, *session.closed);
    if (result.status == ReadStatus::kStopped) {
      g_pfnLog("hObject[1] is signal");
      continue;
    }
    if (result.status != ReadStatus::kOk) {
      g_pfnLog("GetLastError=%d\n", result.error);
      continue;
    }
    // "2 Buffer=" when the read completed at once, "Buffer=" after a wait.
    g_pfnLog(result.at_once ? "2 Buffer= %x %x %x %x, NumberOfBytesRead=%d"
                            : "Buffer= %x %x %x %x, NumberOfBytesRead=%d",
             buffer[1], buffer[2], buffer[4], buffer[5], result.length);
    if (result.length < kNotifyReportMinBytes || buffer[0] != kNotifyReportId) {
      g_pfnLog("ServiceThread: report id %x of %d bytes ignored", buffer[0], result.length);
      continue;
    }
    sink_.Post(MouseNotificationOf(buffer));
  }
  g_pfnLog("Thread exit!\n");
}

}  // namespace nimbrel
