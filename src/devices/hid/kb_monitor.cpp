#include "devices/hid/kb_monitor.h"

#include <algorithm>

#include "app/events.h"
#include "base/log.h"
#include "base/pacer.h"
#include "devices/hid/device_events.h"

namespace nimbrel {

std::optional<int> KbMonitorReport(std::span<const std::uint8_t> report, const std::array<std::uint8_t, 3>& KeySwVk) {
  if (report.size() < static_cast<std::size_t>(kKbMonitorReportBytes)) return std::nullopt;
  if (report[0] != kKbMonitorReportId || report[2] != kKeySwitchMarker) return std::nullopt;
  const std::uint8_t code = report[1];
  if (code == 0) return std::nullopt;
  for (int table = 0; table < 3; ++table) {
    if (KeySwVk[table] == code) return table;
  }
  return std::nullopt;
}

KbMonitor::KbMonitor(HidAccess& access, EventSink& sink, Pacer& pacer, std::array<std::uint8_t, 3> KeySwVk)
    : access_(access), sink_(sink), pacer_(pacer), KeySwVk_(KeySwVk) {}

KbMonitor::~KbMonitor() {
  Stop();
  std::lock_guard lock(mutex_);
  CloseLocked();
}

void KbMonitor::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    exit_ = false;
    // A stop fired the handle's signal; a handle kept across it needs a
    // fresh one.
    if (handle_) closed_ = MakeStopSignal();
  }
  thread_ = std::thread([this] { Run(); });
}

void KbMonitor::Stop() {
  {
    std::lock_guard lock(mutex_);
    exit_ = true;
    if (closed_) closed_->Signal();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool KbMonitor::Open() {
  std::unique_lock lock(mutex_);
  // The old handle goes first: after an unplug it only fails. A reader
  // blocked on it is woken and lets go of it before the new one is opened,
  // so the old collection is really closed by then.
  CloseLocked();
  changed_.wait(lock, [&] { return !reading_; });
  const UsbId candidates[] = {{kKbMonitorVid, kKbMonitorPid}, {kKbMonitorVid, kKbMonitorPidAlt}};
  for (const UsbId& id : candidates) {
    std::unique_ptr<HidDevice> device = access_.Open(kConsumerUsagePage, kConsumerUsage, MatchTextLower(id.vid, id.pid),
                                                     InputLengthFilter(kKbMonitorReportBytes), "monitor");
    if (!device) continue;
    handle_ = std::move(device);
    closed_ = MakeStopSignal();
    if (exit_) closed_->Signal();
    g_pfnLog("OpenKbMonitor: %04x:%04x opened", id.vid, id.pid);
    changed_.notify_all();
    return true;
  }
  g_pfnLog("OpenKbMonitor: no key-switch collection found");
  return false;
}

void KbMonitor::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

bool KbMonitor::IsOpen() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

void KbMonitor::CloseLocked() {
  // The reader's own reference keeps the collection alive until its read
  // returns, which the signal makes happen at once.
  if (closed_) closed_->Signal();
  closed_.reset();
  handle_.reset();
}

KbMonitor::Session KbMonitor::Next() {
  std::unique_lock lock(mutex_);
  // Without a handle there is nothing to read: sleep until one is opened
  // or the thread is told to end, instead of polling.
  changed_.wait(lock, [&] { return exit_ || handle_ != nullptr; });
  if (exit_) return {};
  reading_ = true;
  return {handle_, closed_};
}

void KbMonitor::Done(Session& session) {
  session = {};
  {
    std::lock_guard lock(mutex_);
    reading_ = false;
  }
  changed_.notify_all();
}

void KbMonitor::Run() {
  g_pfnLog("KbMonitor Thread Start...");
  bool failing = false;
  for (;;) {
    Session session = Next();
    if (!session.device) break;
    std::array<std::uint8_t, kKbMonitorReportBytes> buffer{};
    buffer[0] = kKbMonitorReportId;
    const ReadResult result = session.device->ReadInput(buffer, *session.closed);
    Done(session);
    if (result.status == ReadStatus::kStopped) continue;  // let go of, or the end: Next decides
    if (result.status != ReadStatus::kOk) {
      // An unplugged keyboard's handle fails every time until the arrival
      // opens a new one: say so once, and pace the retries.
      if (!failing) g_pfnLog("KbMonitor: read failed, err=%d", result.error);
      failing = true;
      pacer_.Wait(kKbMonitorRetryMs);
      continue;
    }
    failing = false;
    // "2 Buffer=" when the read completed at once, "Buffer=" after a wait.
    g_pfnLog(result.at_once ? "2 Buffer= %x %x, NumberOfBytesRead=%d" : "Buffer= %x %x, NumberOfBytesRead=%d",
             buffer[1], buffer[2], result.length);
    const std::optional<int> table =
        KbMonitorReport(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(result.length)), KeySwVk_);
    if (!table) {
      g_pfnLog("KbMonitor: report %x %x %x of %d bytes ignored", buffer[0], buffer[1], buffer[2], result.length);
      continue;
    }
    sink_.Post(SwitchKey{*table});
  }
  g_pfnLog("Thread exit!\n");
}

void SwitchMode(int m, bool send, MouseProfileView& profile, CHidDrv* mouse, DeviceEventView& view) {
  if (m < 0 || m > 2) {
    g_pfnLog("SwitchMode: mode index %d ignored", m);
    return;
  }
  g_pfnLog("SwitchMode to %d", m);
  profile.SetModeIndex(m);
  view.ModeChanged(m);
  if (send && mouse != nullptr && mouse->SetMode(m, 0, 0) == 0) {
    g_pfnLog("SetMode err=0x%x", static_cast<unsigned>(mouse->LastError()));
  }
}

void SyncMode(int reported_mode, MouseProfileView* profile, DeviceEventView& view) {
  g_pfnLog("SyncMode: g_nCurMode=0x%x", static_cast<unsigned>(reported_mode));
  if (reported_mode < 1 || reported_mode > 3 || profile == nullptr) return;
  g_pfnLog("SyncMode: Ms.nMode=%x", static_cast<unsigned>(profile->ModeIndex()));
  if (profile->ModeIndex() == reported_mode - 1) return;
  profile->SetModeIndex(reported_mode - 1);
  view.ModeChanged(reported_mode - 1);
}

bool OnSwitchKeyMode(const SwitchKey& key, MouseProfileView* profile, CHidDrv* mouse,
                     const std::function<void(ApplyFlags nFlag)>& request_apply, DeviceEventView& view) {
  if (profile == nullptr) {
    g_pfnLog("OnSwitchKeyMode: no current profile");
    return false;
  }
  if (key.table < 0 || key.table > 2) {
    g_pfnLog("OnSwitchKeyMode: key table %d ignored", key.table);
    return false;
  }
  const int table = key.table;
  if (profile->ModeIndex() == kKeySwitchModeIndex && profile->KeyTable() == table) {
    g_pfnLog("OnSwitchKeyMode: key table %d is already active", table);
    return false;
  }
  profile->SetKeyTable(table);
  if (request_apply) request_apply(kKeySwitchApplyFlags);
  if (profile->ModeIndex() != kKeySwitchModeIndex) SwitchMode(kKeySwitchModeIndex, true, *profile, mouse, view);
  g_pfnLog("SwitchKeyMode to 0x%x", static_cast<unsigned>(table));
  view.ShowKeyTable(table);
  return true;
}

}  // namespace nimbrel
