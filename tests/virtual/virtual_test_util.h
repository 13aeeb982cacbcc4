// Small helpers for the virtual-device tests: open a collection the way the
// drivers do (vendor page, usage 1, accepted by report lengths) and build
// reports from byte lists.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "devices/hid/hid_access.h"

namespace nimbrel::test {

inline std::string MatchText(std::uint16_t vid, std::uint16_t pid) {
  char text[32];
  std::snprintf(text, sizeof text, "VID_%04x&PID_%04x", vid, pid);
  return text;
}

inline HidFilter FeatureLength(int length) {
  return [length](const HidCollectionInfo& info) { return info.feature_length == length; };
}
inline HidFilter InputLength(int length) {
  return [length](const HidCollectionInfo& info) { return info.input_length == length; };
}

inline std::unique_ptr<HidDevice> OpenVendor(HidAccess& access, std::uint16_t vid, std::uint16_t pid,
                                             const HidFilter& filter) {
  return access.Open(0xFF00, 1, MatchText(vid, pid), filter, "test");
}

// A report of `length` bytes: the given bytes from byte 0, zeros after.
inline std::vector<std::uint8_t> Report(int length, std::initializer_list<std::uint8_t> head) {
  std::vector<std::uint8_t> report(length, 0);
  std::size_t i = 0;
  for (std::uint8_t b : head) report[i++] = b;
  return report;
}

// A GET request: the report id in byte 0, zeros after.
inline std::vector<std::uint8_t> Get(HidDevice& device, int length, std::uint8_t id, bool* ok = nullptr) {
  std::vector<std::uint8_t> report(length, 0);
  report[0] = id;
  const bool got = device.GetFeature(report);
  if (ok) *ok = got;
  return report;
}

}  // namespace nimbrel::test
