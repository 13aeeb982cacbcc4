// HID access: the one interface through which the drivers reach devices.
// Backends: Linux hidraw (src/platform/) and the virtual devices
// (src/devices/virtual/). Both are wrapped by the transfer trace.
//
// Report-id rule: byte 0 of every report buffer is its report id, for
// feature reports in both directions and for input reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace nimbrel {

// One top-level collection of a device, as the Windows HID stack reports it:
// lengths in bytes of the largest report of each kind plus the id byte.
struct HidCollectionInfo {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
  int input_length = 0;
  int output_length = 0;
  int feature_length = 0;
  std::string node;  // backend's name of the device node ("/dev/hidraw3", "virtual:mouse")
  int collection_index = 0;  // the collection's place among the node's top-level collections
};

// Decides whether a candidate collection is the one wanted (the drivers
// accept by report lengths).
using HidFilter = std::function<bool(const HidCollectionInfo&)>;

// Wakes a blocked input read. The backend's read returns kStopped once it
// is signalled.
class StopSignal {
 public:
  virtual ~StopSignal() = default;
  virtual void Signal() = 0;
  virtual bool Signalled() const = 0;
  // A descriptor that becomes readable when signalled (for poll()).
  virtual int Fd() const = 0;
};
std::unique_ptr<StopSignal> MakeStopSignal();

enum class ReadStatus { kOk, kStopped, kError };

struct ReadResult {
  ReadStatus status = ReadStatus::kError;
  int length = 0;  // bytes stored, report id included
  int error = 0;   // errno-style code on kError
  // kOk: the report was waiting when the read began (the read completed at
  // once), rather than arriving while it waited.
  bool at_once = false;
};

// An open collection. Closing (destruction) never closes the node under
// another open collection of the same node. A device must not be destroyed
// while another thread is inside one of its calls: signal the reader's
// StopSignal and join it first.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  virtual const HidCollectionInfo& Info() const = 0;
  // report[0] is the report id. True on success.
  virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
  // report[0] holds the id on entry; the whole buffer is filled on success.
  virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
  // The USB product string (empty when the device has none).
  virtual std::string ProductString() = 0;
  // Blocks until one input report arrives, the stop signal fires or the
  // device fails (unplugged).
  virtual ReadResult ReadInput(std::span<std::uint8_t> buffer, const StopSignal& stop) = 0;
  // The system error code of the last failed call (errno on Linux).
  virtual int LastError() const = 0;
};

class HidAccess {
 public:
  virtual ~HidAccess() = default;
  // The first collection with this usage page and usage whose device
  // matches the text ("VID_%04x&PID_%04x", either case) and which the filter
  // accepts; null when there is none. `role` names the handle in the trace
  // (cmd, data, notify, general, matrix, monitor).
  virtual std::unique_ptr<HidDevice> Open(std::uint16_t usage_page, std::uint16_t usage,
                                          std::string_view match_text, const HidFilter& filter,
                                          std::string_view role) = 0;
  // Whether such a collection is present, without opening it.
  virtual bool IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                         const HidFilter& filter) = 0;
  // Whether the last Open for this match text found a matching collection
  // that the system refused to open for lack of permission (the hidraw
  // backend without the udev rule). Front ends say "refused" instead of
  // "not found" then. Backends that never refuse keep the default.
  virtual bool Refused(std::string_view match_text) const {
    (void)match_text;
    return false;
  }
};

// "VID_1234&PID_abcd" in either case → ids; false when the text is not of
// that form.
bool ParseMatchText(std::string_view text, std::uint16_t& vendor_id, std::uint16_t& product_id);

}  // namespace nimbrel
