/*
 * Second-family keyboard driver. Every method takes the driver's lock through Hold. FindDev opens
 * only the matrix collection, whose handle id GetHandle reports, so 0 means not found.
 * UpdateMatrix reads the matrix, rewrites the switch keys and writes the matrix back.
 */
#include "devices/hid/drv_olm.h"

#include <algorithm>

#include "base/log.h"

namespace nimbrel {

using namespace keyboard;

namespace {

// Wait between rewriting the switch keys and sending the matrix.
constexpr int kMatrixWriteWaitMs = 15;

}  // namespace

CDrvOlm::CDrvOlm(HidAccess& access, Pacer& pacer, UsbId usb) : CHidDrv(access, pacer), usb_(usb) {}

CDrvOlm::~CDrvOlm() { ClearHandle(); }

std::uint32_t CDrvOlm::GetHandle() {
  auto lock = Hold();
  return m_hMatrix.id;
}

void CDrvOlm::ClearHandle() {
  auto lock = Hold();
  g_pfnLog("CDrvOlm::ClearHandle");
  m_hMatrix.Reset();
  m_hLed.Reset();
  m_hColor.Reset();
  m_hMacro.Reset();
}

int CDrvOlm::IsPresent() {
  const std::string text = MatchTextUpper(usb_.vid, usb_.pid);
  return access_.IsPresent(kVendorUsagePage, kVendorUsage, text, FeatureLengthFilter(kOlmReportLength)) ? 1 : 0;
}

Discovery CDrvOlm::FindDev() {
  auto lock = Hold();
  // Clearing first means a failed search never leaves an earlier handle in place.
  ClearHandle();
  const std::string text = MatchTextUpper(usb_.vid, usb_.pid);
  g_pfnLog("FindDev: looking for %s", text.c_str());
  m_hMatrix = OpenCollection(text, FeatureLengthFilter(kOlmReportLength), "matrix");
  g_pfnLog("m_hMatrix=0x%x, m_hLed=0x%x, m_hColor=0x%x, m_hMacro=0x%x", m_hMatrix.id, m_hLed.id, m_hColor.id,
           m_hMacro.id);
  if (m_hMatrix) return Discovery::kFound;
  ClearHandle();
  return Discovery::kNotFound;
}

std::optional<OlmMatrix> CDrvOlm::OlmGetData() {
  auto lock = Hold();
  OlmReport report{};
  // Byte 0 carries the report id; the matrix is the bytes that follow it.
  report[0] = kOlmReportId;
  if (!GetFeatureRetried(m_hMatrix, report, "OlmGetData")) return std::nullopt;
  OlmMatrix matrix{};
  std::copy_n(report.begin() + 1, matrix.size(), matrix.begin());
  return matrix;
}

int CDrvOlm::OlmSendData(const OlmMatrix& matrix) {
  auto lock = Hold();
  // Returns 1 when the feature write succeeds and 0 when it fails.
  return SetFeatureRetried(m_hMatrix, BuildOlmReport(matrix)) ? 1 : 0;
}

int CDrvOlm::UpdateMatrix(bool to_mouse, const SwitchKeys& keys, const VkToHidFunction& vk_to_hid) {
  auto lock = Hold();
  auto matrix = OlmGetData();
  if (!matrix) {
    g_pfnLog("UpdateMatrix GetCommand Err.");
    return 0;
  }
  // When PlaceSwitchKeys returns false, nothing is sent and the result is still 1.
  if (!PlaceSwitchKeys(MatrixFamily::kOlm, *matrix, keys, to_mouse, vk_to_hid)) return 1;
  g_pfnLog("UpdateMatrix SendCommand.");
  pacer_.Wait(kMatrixWriteWaitMs);
  // Logs the outgoing matrix in rows of 16 bytes.
  HexDump(matrix->data(), matrix->size(), 16, nullptr);
  if (!OlmSendData(*matrix)) {
    g_pfnLog("UpdateMatrix SendCommand Err.");
    return 0;
  }
  // 0 only when the read or the write failed.
  return 1;
}

}  // namespace nimbrel
