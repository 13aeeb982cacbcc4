// The driver base: a driver owns the HID collections of one physical device,
// knows how to find it and how to run a feature transfer with the product's
// retry rule. CDrvVesk (mouse), CDrvTarn and CDrvOlm (keyboards) and CDrvPad
// (pad) derive from it.
//
// Locking: every driver has one lock. It is held for a whole exchange (a
// command and the read of its answer, with the waits between them) and for
// every change of the handles (FindDev, ClearHandle, Stop), so that
// discovery or a mode query on the main thread never interleaves with an
// apply on the device's thread, and a collection is never closed under a
// running transfer. The lock is recursive because the composite operations
// are built from the public primitive ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "base/pacer.h"
#include "devices/hid/hid_access.h"

namespace nimbrel {

class EventSink;

// What a driver's discovery found.
enum class Discovery {
  kFound,     // the device, its collections open
  kNotFound,  // no device (its collections closed)
  // A device that is there but is not taken: the mouse reporting a sensor
  // index outside the table (its collections stay open) or, without AutoSw,
  // another sensor than the description's (closed).
  kRefused,
};

// Every device of the product lives on the vendor usage page, usage 1.
inline constexpr std::uint16_t kVendorUsagePage = 0xFF00;
inline constexpr std::uint16_t kVendorUsage = 1;

// Feature transfers are tried three times, 200 ms apart.
inline constexpr int kTransferTries = 3;
inline constexpr int kRetryWaitMs = 200;

// The error code reported for a transfer on a collection that is not open.
inline constexpr int kErrNoDevice = 19;  // ENODEV

// The USB identity of a device as its description gives it.
struct UsbId {
  std::uint16_t vid = 0;
  std::uint16_t pid = 0;
};

// "VID_%04x&PID_%04x" (mouse, pad) or "VID_%04X&PID_%04X" (keyboards).
std::string MatchTextLower(std::uint16_t vid, std::uint16_t pid);
std::string MatchTextUpper(std::uint16_t vid, std::uint16_t pid);

// Filters by the report lengths the drivers accept.
HidFilter FeatureLengthFilter(int length);
HidFilter InputLengthFilter(int length);

// One open collection of a driver with the small number the log prints for
// it (0 = not open).
struct DrvHandle {
  std::shared_ptr<HidDevice> device;
  std::uint32_t id = 0;

  explicit operator bool() const { return device != nullptr; }
  void Reset() {
    device.reset();
    id = 0;
  }
};

class CHidDrv {
 public:
  CHidDrv(HidAccess& access, Pacer& pacer);
  virtual ~CHidDrv() = default;
  CHidDrv(const CHidDrv&) = delete;
  CHidDrv& operator=(const CHidDrv&) = delete;

  virtual Discovery FindDev() { return Discovery::kFound; }
  virtual int IsPresent() { return 0; }
  // There is no library to load on this platform: Start only hands the
  // driver the receiver of its device events.
  virtual int Start(EventSink* sink);
  virtual int Stop() { return 1; }
  // Non-zero while the device is connected (the number the log prints for
  // the main collection).
  virtual std::uint32_t GetHandle() = 0;
  virtual void ClearHandle() = 0;
  // Mode switch (mouse only; m is the 0-based mode index).
  virtual int SetMode(int /*mode*/, int, int) { return 1; }

  // The system error code of the last failed transfer (GetLastError).
  int LastError() const;
  // The pacer of the driver's waits; the models wait through it too.
  Pacer& pacer() const { return pacer_; }

 protected:
  using Lock = std::unique_lock<std::recursive_mutex>;
  Lock Hold() const { return Lock(mutex_); }

  // Opens one collection of the vendor page; role names it in the trace.
  DrvHandle OpenCollection(std::string_view match_text, const HidFilter& filter, std::string_view role);

  // Runs a feature transfer up to three times, waiting 200 ms between
  // tries. A closed handle fails at once. Records the error code.
  bool SetFeatureRetried(const DrvHandle& handle, std::span<const std::uint8_t> report);
  // The answer must carry the report id asked for; a wrong id is a failed
  // try. byte 0 of report holds the id on entry.
  bool GetFeatureRetried(const DrvHandle& handle, std::span<std::uint8_t> report, const char* operation);

  HidAccess& access_;
  Pacer& pacer_;
  EventSink* sink_ = nullptr;

 private:
  bool Retried(const DrvHandle& handle, const std::function<bool(HidDevice&)>& transfer);

  mutable std::recursive_mutex mutex_;
  std::uint32_t next_id_ = 0;
  int last_error_ = 0;
};

}  // namespace nimbrel
