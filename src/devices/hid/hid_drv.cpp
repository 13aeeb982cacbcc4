/*
 * Shared driver helpers. They build match texts in lower- or upper-case hex, build filters that
 * pick a collection by feature or input report length, open a collection into a numbered
 * DrvHandle, and run feature transfers with retries. Each transfer records a failure in
 * last_error_. OpenCollection and the retried transfers take no lock themselves; the drivers call
 * them from methods that hold one.
 */
#include "devices/hid/hid_drv.h"

#include <cstdio>

#include "base/log.h"

namespace nimbrel {

std::string MatchTextLower(std::uint16_t vid, std::uint16_t pid) {
  char text[32];
  // For example, vid 0x1a2b and pid 0x00ff give "VID_1a2b&PID_00ff"; the upper variant gives
  // "VID_1A2B&PID_00FF".
  std::snprintf(text, sizeof text, "VID_%04x&PID_%04x", vid, pid);
  return text;
}

std::string MatchTextUpper(std::uint16_t vid, std::uint16_t pid) {
  char text[32];
  std::snprintf(text, sizeof text, "VID_%04X&PID_%04X", vid, pid);
  return text;
}

HidFilter FeatureLengthFilter(int length) {
  return [length](const HidCollectionInfo& info) { return info.feature_length == length; };
}

HidFilter InputLengthFilter(int length) {
  return [length](const HidCollectionInfo& info) { return info.input_length == length; };
}

CHidDrv::CHidDrv(HidAccess& access, Pacer& pacer) : access_(access), pacer_(pacer) {}

int CHidDrv::Start(EventSink* sink) {
  auto lock = Hold();
  sink_ = sink;
  return 1;
}

int CHidDrv::LastError() const {
  auto lock = Hold();
  return last_error_;
}

DrvHandle CHidDrv::OpenCollection(std::string_view match_text, const HidFilter& filter, std::string_view role) {
  DrvHandle handle;
  std::unique_ptr<HidDevice> device = access_.Open(kVendorUsagePage, kVendorUsage, match_text, filter, role);
  if (device) {
    handle.device = std::move(device);
    // Ids increase per driver and skip 0 when the counter wraps, so an opened handle never has id
    // 0.
    handle.id = ++next_id_;
    if (handle.id == 0) handle.id = ++next_id_;
  }
  return handle;
}

bool CHidDrv::Retried(const DrvHandle& handle, const std::function<bool(HidDevice&)>& transfer) {
  // With no device, the transfer is never tried and last_error_ is set to kErrNoDevice.
  if (!handle) {
    last_error_ = kErrNoDevice;
    return false;
  }
  for (int attempt = 0; attempt < kTransferTries; ++attempt) {
    // The pause comes only between attempts, never before the first one.
    if (attempt > 0) pacer_.Wait(kRetryWaitMs);
    if (transfer(*handle.device)) return true;
  }
  return false;
}

bool CHidDrv::SetFeatureRetried(const DrvHandle& handle, std::span<const std::uint8_t> report) {
  return Retried(handle, [&](HidDevice& device) {
    if (device.SetFeature(report)) return true;
    last_error_ = device.LastError();
    return false;
  });
}

bool CHidDrv::GetFeatureRetried(const DrvHandle& handle, std::span<std::uint8_t> report, const char* operation) {
  // The id is saved because a failed read may overwrite byte 0; it is restored before each
  // attempt.
  const std::uint8_t id = report[0];
  return Retried(handle, [&](HidDevice& device) {
    report[0] = id;
    if (!device.GetFeature(report)) {
      last_error_ = device.LastError();
      return false;
    }
    // A reply with the wrong id counts as a failed attempt and is retried; last_error_ is set to 0
    // because the system reported no error.
    if (report[0] != id) {
      g_pfnLog("%s: wrong report id 0x%02x, want 0x%02x", operation, report[0], id);
      last_error_ = 0;
      return false;
    }
    return true;
  });
}

}  // namespace nimbrel
