/*
 * Builds the keyboards' feature reports and reads and writes the 32-bit codes of their key
 * matrices. Each builder zeroes a fixed-size report, puts the report id in byte 0 and copies its
 * bytes after it. PlaceSwitchKeys uses the code accessors with the header's code formulas to put
 * the combo switch keys into a matrix of either family.
 */
#include "devices/hid/keyboard_protocol.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/log.h"

namespace nimbrel::keyboard {

TarnCmdReport BuildTarnCommand(const TarnCmd& c) {
  TarnCmdReport report{};
  report[0] = kTarnCmdReportId;
  std::copy(c.begin(), c.end(), report.begin() + 1);
  return report;
}

std::optional<TarnDataReport> BuildTarnData(std::uint8_t command, std::uint8_t byte2, std::uint8_t byte4,
                                            std::span<const std::uint8_t> payload, int at) {
  // The payload must start at or after the header and end within the report. With the default at
  // of 8, up to 1024 bytes fit; at 29, up to 1003. Header bytes 3 and 5..7 stay zero.
  if (at < kTarnPayloadOffset || payload.size() > static_cast<std::size_t>(kTarnDataReportLength - at)) {
    return std::nullopt;
  }
  TarnDataReport report{};
  report[0] = kTarnDataReportId;
  report[1] = command;
  report[2] = byte2;
  report[4] = byte4;
  std::copy(payload.begin(), payload.end(), report.begin() + at);
  return report;
}

OlmReport BuildOlmReport(const OlmMatrix& matrix) {
  OlmReport report{};
  report[0] = kOlmReportId;
  std::copy(matrix.begin(), matrix.end(), report.begin() + 1);
  return report;
}

namespace {

bool InMatrix(std::span<const std::uint8_t> matrix, int position) {
  // Position p covers bytes 4p..4p+3. For the 504-byte Olm matrix, positions 0..125 pass, while
  // 126 needs 508 bytes and is refused.
  return position >= 0 && static_cast<std::size_t>(position) * 4 + 4 <= matrix.size();
}

}  // namespace

std::optional<std::uint32_t> TarnCode(std::span<const std::uint8_t> matrix, int position) {
  if (!InMatrix(matrix, position)) return std::nullopt;
  const std::uint8_t* p = matrix.data() + 4 * position;
  // Most significant byte first: bytes 12 34 56 78 give 0x12345678.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool SetTarnCode(std::span<std::uint8_t> matrix, int position, std::uint32_t code) {
  if (!InMatrix(matrix, position)) return false;
  std::uint8_t* p = matrix.data() + 4 * position;
  p[0] = static_cast<std::uint8_t>(code >> 24);
  p[1] = static_cast<std::uint8_t>(code >> 16);
  p[2] = static_cast<std::uint8_t>(code >> 8);
  p[3] = static_cast<std::uint8_t>(code);
  return true;
}

std::optional<std::uint32_t> OlmCode(std::span<const std::uint8_t> matrix, int position) {
  if (!InMatrix(matrix, position)) return std::nullopt;
  return GetLe32(matrix.data() + 4 * position);
}

bool SetOlmCode(std::span<std::uint8_t> matrix, int position, std::uint32_t code) {
  if (!InMatrix(matrix, position)) return false;
  PutLe32(matrix.data() + 4 * position, code);
  return true;
}

bool PlaceSwitchKeys(MatrixFamily family, std::span<std::uint8_t> matrix, const SwitchKeys& keys, bool to_mouse,
                     const VkToHidFunction& vk_to_hid) {
  const bool olm = family == MatrixFamily::kOlm;
  bool replaced = false;
  for (std::size_t i = 0; i < keys.vk.size(); ++i) {
    const std::uint8_t vk = keys.vk[i];
    // A vk of 0 marks an unused slot; its matrix position is never checked.
    if (vk == 0) continue;
    const int position = keys.matrix[i];
    // Without a vk_to_hid function, the ordinary key code is built from 0.
    const std::uint8_t hid = vk_to_hid ? vk_to_hid(vk) : 0;
    const std::uint32_t wanted = olm ? (to_mouse ? OlmSwitchCode(vk) : OlmKeyCode(hid))
                                     : (to_mouse ? TarnSwitchCode(vk) : TarnKeyCode(hid));
    // Positions are bytes, so they can go up to 255. They are checked against the span's length,
    // and any position past it is only logged.
    const auto held = olm ? OlmCode(matrix, position) : TarnCode(matrix, position);
    if (!held) {
      g_pfnLog("UpdateMatrix: matrix index %d out of range", position);
      continue;
    }
    // Only a differing code is written, so the result is true only when at least one code really
    // changed.
    if (*held != wanted) {
      if (olm) SetOlmCode(matrix, position, wanted);
      else SetTarnCode(matrix, position, wanted);
      replaced = true;
    }
  }
  return replaced;
}

}  // namespace nimbrel::keyboard
