// The combo keyboard's key-switch keys. Three keys of the companion keyboard
// (the mouse description's KeySwVk) choose one of three key tables of the
// mouse's second mode. The keyboard sends them on its consumer-control
// collection as 3-byte input reports: 02 <key code> 30.
//
// The monitor thread only reads and decides which table a report asks for;
// it posts a SwitchKey event with that table and the main thread
// (OnSwitchKeyMode) changes the profile and requests the apply, so that no
// worker ever writes the profile record.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "app/events.h"
#include "devices/hid/hid_drv.h"
#include "model/apply_flags.h"

namespace nimbrel {

class CHidDrv;
class DeviceEventView;
class EventSink;
class MouseProfileView;
class Pacer;

inline constexpr std::uint8_t kKbMonitorReportId = 2;
inline constexpr int kKbMonitorReportBytes = 3;
// Byte 2 of a key-switch report; anything else is another consumer key.
inline constexpr std::uint8_t kKeySwitchMarker = 0x30;
// The consumer-control collection of the switch keyboard.
inline constexpr std::uint16_t kConsumerUsagePage = 0x0C;
inline constexpr std::uint16_t kConsumerUsage = 1;
// The ids the switch keyboard's monitor collection is looked for under,
// the second when the first is not there.
inline constexpr std::uint16_t kKbMonitorVid = 0x258A;
inline constexpr std::uint16_t kKbMonitorPid = 0x0016;
inline constexpr std::uint16_t kKbMonitorPidAlt = 0x002A;
// After a read that fails at once (an unplugged keyboard's handle fails
// every time until the arrival opens a new one) the thread waits this long
// before the next read, so that it never spins.
inline constexpr int kKbMonitorRetryMs = 20;
// Apply flags of a key-table switch: keys and general data, quietly.
inline constexpr ApplyFlags kKeySwitchApplyFlags = ApplyFlags::kKeys | ApplyFlags::kGeneral;
// The mouse mode whose key table the switch keys choose (mode index).
inline constexpr int kKeySwitchModeIndex = 1;

// The key table (0..2) a monitor report asks for: byte 2 must be the
// marker and byte 1 one of the three KeySwVk codes (a code of 0 names no
// key). None for anything else.
std::optional<int> KbMonitorReport(std::span<const std::uint8_t> report, const std::array<std::uint8_t, 3>& KeySwVk);

// The keyboard monitor thread with its handle (hKbMonitor).
class KbMonitor {
 public:
  // KeySwVk: the three switch codes. pacer paces the retries after failed
  // reads (a real pacer: the thread must not spin).
  KbMonitor(HidAccess& access, EventSink& sink, Pacer& pacer, std::array<std::uint8_t, 3> KeySwVk);
  ~KbMonitor();
  KbMonitor(const KbMonitor&) = delete;
  KbMonitor& operator=(const KbMonitor&) = delete;

  // StartKbMonitor: starts the thread. Idempotent.
  void Start();
  // Tells the thread to end, wakes a blocked read and joins it. Safe to
  // call twice; the handle stays as it is until Close or destruction.
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // The open step of OpenKbMonitor: closes the handle held so far, then
  // opens the consumer-control collection under the fixed ids, or else the
  // alternative product id; no other keyboard is tried (its matrix would
  // then be put into the key-switch state). True when one opened.
  bool Open();
  // Lets go of the handle (a blocked read on it returns at once).
  void Close();
  bool IsOpen() const;

 private:
  struct Session {
    std::shared_ptr<HidDevice> device;
    std::shared_ptr<StopSignal> closed;
  };
  // Blocks until a handle is open or the thread is told to end; an empty
  // session means end.
  Session Next();
  // The read with the session is over: lets go of it.
  void Done(Session& session);
  void CloseLocked();
  void Run();

  HidAccess& access_;
  EventSink& sink_;
  Pacer& pacer_;
  std::array<std::uint8_t, 3> KeySwVk_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<HidDevice> handle_;
  std::shared_ptr<StopSignal> closed_;  // fires when handle_ is let go or the thread ends
  bool exit_ = false;
  bool reading_ = false;  // the thread holds a session
  std::thread thread_;
};

// Switches the profile's mode (Part of the main window): makes mode index m
// current and rebuilds the pages; with send, sets the mouse to it too.
// Logs "SetMode err=0x%x" when the mouse refuses.
void SwitchMode(int m, bool send, MouseProfileView& profile, CHidDrv* mouse, DeviceEventView& view);

// SyncMode: adopts the mode the mouse reported at discovery (mode number
// 1..3; anything else is ignored). profile may be none.
void SyncMode(int reported_mode, MouseProfileView* profile, DeviceEventView& view);

// A SwitchKey event on the main thread: key.table is the key table the
// monitor thread decided on. Sets the active key table of mode index 1, asks for
// the quiet apply (request_apply with kKeySwitchApplyFlags), switches the
// shown mode to index 1 with sending, and shows the table. Returns whether
// the key table changed.
bool OnSwitchKeyMode(const SwitchKey& key, MouseProfileView* profile, CHidDrv* mouse,
                     const std::function<void(ApplyFlags nFlag)>& request_apply, DeviceEventView& view);

}  // namespace nimbrel
