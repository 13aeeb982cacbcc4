/*
 * Drives the keyboard through two vendor collections: a command collection for short commands and
 * a data collection whose large feature report carries data both ways. FindDev keeps the pair only
 * when both collections open. A read sends a command, waits a fixed time and then reads the data
 * report. A write builds one data report and sends it in a single retried feature transfer.
 * UpdateMatrix chains a matrix read, an in-place edit and a matrix write under one hold of the
 * driver lock.
 */
#include "devices/hid/drv_tarn.h"

#include <algorithm>

#include "base/log.h"

namespace nimbrel {

using namespace keyboard;

namespace {

// The keyboard needs this long between a command and the read of its
// answer.
constexpr int kAnswerWaitMs = 20;
// ... and between rewriting the switch keys and sending the matrix.
constexpr int kMatrixWriteWaitMs = 15;

}  // namespace

CDrvTarn::CDrvTarn(HidAccess& access, Pacer& pacer, UsbId usb) : CHidDrv(access, pacer), usb_(usb) {}

CDrvTarn::~CDrvTarn() { ClearHandle(); }

std::uint32_t CDrvTarn::GetHandle() {
  auto lock = Hold();
  return m_hDevice.id;
}

void CDrvTarn::ClearHandle() {
  auto lock = Hold();
  g_pfnLog("CDrvTarn::ClearHandle");
  // Both handles are dropped together, and FindDev calls this first, so a new discovery never
  // keeps a collection from the previous session.
  m_hDevice.Reset();
  m_hCmd.Reset();
}

int CDrvTarn::IsPresent() {
  // Checks only for the data collection and opens nothing, so this can return 1 while FindDev
  // still fails because the command collection is missing.
  const std::string text = MatchTextUpper(usb_.vid, usb_.pid);
  return access_.IsPresent(kVendorUsagePage, kVendorUsage, text, FeatureLengthFilter(kTarnDataReportLength)) ? 1 : 0;
}

Discovery CDrvTarn::FindDev() {
  auto lock = Hold();
  ClearHandle();
  const std::string text = MatchTextUpper(usb_.vid, usb_.pid);
  g_pfnLog("FindDev: looking for %s", text.c_str());
  // Both collections share the match text and the usage page and usage; only the feature length in
  // the filter tells them apart.
  m_hDevice = OpenCollection(text, FeatureLengthFilter(kTarnDataReportLength), "data");
  m_hCmd = OpenCollection(text, FeatureLengthFilter(kTarnCmdCollectionLength), "cmd");
  g_pfnLog("m_hDevice=0x%x, m_hCmd=0x%x", m_hDevice.id, m_hCmd.id);
  // A half-open pair is cleared below, so GetHandle never reports a device whose command
  // collection is missing.
  if (m_hDevice && m_hCmd) return Discovery::kFound;
  ClearHandle();
  return Discovery::kNotFound;
}

int CDrvTarn::TarnSendCommand(const TarnCmd& command) {
  auto lock = Hold();
  const TarnCmdReport report = BuildTarnCommand(command);
  // By default the whole built report is sent; only the check below shortens the view.
  std::span<const std::uint8_t> sent(report);
  // The command collection declares a 6-byte report while the command has
  // six bytes after the id. Every command the keyboard knows ends in 0, so
  // a 6-byte collection gets the report without that last zero, which the
  // kernel would otherwise refuse or the device stall on.
  if (m_hCmd && m_hCmd.device->Info().feature_length == kTarnCmdCollectionLength && command[5] == 0) {
    sent = sent.first(kTarnCmdCollectionLength);
  }
  return SetFeatureRetried(m_hCmd, sent) ? 1 : 0;
}

int CDrvTarn::TarnSendData(const TarnDataReport& report) {
  auto lock = Hold();
  return SetFeatureRetried(m_hDevice, report) ? 1 : 0;
}

std::optional<TarnDataReport> CDrvTarn::TarnGetData() {
  auto lock = Hold();
  TarnDataReport report{};
  // GetFeature needs the report id in byte 0 on entry; the rest of the buffer is filled on
  // success.
  report[0] = kTarnDataReportId;
  if (!GetFeatureRetried(m_hDevice, report, "TarnGetData")) return std::nullopt;
  return report;
}

std::optional<TarnConfig> CDrvTarn::ReadConfig() {
  auto lock = Hold();
  // The lock is held across command, wait and read, so no other transfer can slip in between the
  // command and the read of its answer.
  if (!TarnSendCommand({kTarnReadConfig, 0, 0, 0, 0, 0})) return std::nullopt;
  pacer_.Wait(kAnswerWaitMs);
  const auto report = TarnGetData();
  if (!report) return std::nullopt;
  // Byte 1 of the answer must echo the read command; any other value rejects the whole read.
  if ((*report)[1] != kTarnReadConfig) {
    g_pfnLog("GetProfile: answer 0x%02x is not 0x%02x", (*report)[1], kTarnReadConfig);
    return std::nullopt;
  }
  TarnConfig config{};
  // The payload is copied from a fixed offset into the report, so kTarnPayloadOffset plus the
  // config size must fit within the data report.
  std::copy_n(report->begin() + kTarnPayloadOffset, config.size(), config.begin());
  return config;
}

int CDrvTarn::WriteConfig(std::span<const std::uint8_t> config) {
  // Oversized input is refused before building; BuildTarnData may also refuse, and both cases
  // return 0 after one log line.
  const auto report = config.size() <= kTarnConfigLength ? BuildTarnData(kTarnWriteConfig, 0, 0, config) : std::nullopt;
  if (!report) {
    g_pfnLog("WriteConfig: parameter err");
    return 0;
  }
  return TarnSendData(*report);
}

std::optional<TarnMatrix> CDrvTarn::ReadKeyMatrix() {
  auto lock = Hold();
  // Unlike ReadConfig, the answer's echo byte is not checked here, and any successful data read is
  // taken as the matrix.
  if (!TarnSendCommand({kTarnReadMatrix, kTarnMatrixArea, 0, 0, 0, 0})) return std::nullopt;
  pacer_.Wait(kAnswerWaitMs);
  const auto report = TarnGetData();
  if (!report) return std::nullopt;
  TarnMatrix matrix{};
  std::copy_n(report->begin() + kTarnPayloadOffset, matrix.size(), matrix.begin());
  return matrix;
}

int CDrvTarn::SetKeyMatrix(std::span<const std::uint8_t> matrix) {
  const auto report = matrix.size() <= kTarnMatrixLength
                          ? BuildTarnData(kTarnWriteMatrix, kTarnMatrixArea, kTarnBlockSize, matrix)
                          : std::nullopt;
  if (!report) {
    g_pfnLog("SetKeyMatrix: parameter err");
    return 0;
  }
  return TarnSendData(*report);
}

int CDrvTarn::SetMacroData(std::uint8_t page, std::span<const std::uint8_t> data) {
  // The page byte chooses which part of the macro memory this block fills.
  const auto report = data.size() <= kTarnMacroPageLength
                          ? BuildTarnData(kTarnWriteMacro, page, kTarnBlockSize, data)
                          : std::nullopt;
  if (!report) {
    g_pfnLog("SetMacroData: parameter err");
    return 0;
  }
  return TarnSendData(*report);
}

int CDrvTarn::SetEffectColors(std::span<const std::uint8_t> colours) {
  // Report bytes 8..28 stay 0; the table starts at byte 29.
  const auto report = BuildTarnData(kTarnWriteEffectColours, kTarnEffectColoursArea, kTarnBlockSize, colours,
                                    kTarnEffectColoursOffset);
  if (!report) {
    g_pfnLog("SetEffectColors: parameter err");
    return 0;
  }
  return TarnSendData(*report);
}

int CDrvTarn::SetLedMatrix(std::uint8_t area, std::span<const std::uint8_t> leds) {
  const auto report = leds.size() <= kTarnLedMatrixLength
                          ? BuildTarnData(kTarnWriteLedMatrix, area, kTarnBlockSize, leds)
                          : std::nullopt;
  if (!report) {
    g_pfnLog("SetLedMatrix: parameter err");
    return 0;
  }
  return TarnSendData(*report);
}

int CDrvTarn::UpdateMatrix(bool to_mouse, const SwitchKeys& keys, const VkToHidFunction& vk_to_hid) {
  auto lock = Hold();
  // The current matrix is read first so that only the switch keys change and every other key code
  // is written back as read.
  auto matrix = ReadKeyMatrix();
  if (!matrix) {
    g_pfnLog("UpdateMatrix GetCommand Err.");
    return 0;
  }
  // When PlaceSwitchKeys reports false, nothing is written and the call still counts as success.
  if (!PlaceSwitchKeys(MatrixFamily::kTarn, *matrix, keys, to_mouse, vk_to_hid)) return 1;
  g_pfnLog("UpdateMatrix SendCommand.");
  // The keyboard needs this pause between the matrix read and the write, as stated at
  // kMatrixWriteWaitMs.
  pacer_.Wait(kMatrixWriteWaitMs);
  HexDump(matrix->data(), matrix->size(), 16, nullptr);
  if (!SetKeyMatrix(*matrix)) {
    g_pfnLog("UpdateMatrix SendCommand Err.");
    return 0;
  }
  return 1;
}

}  // namespace nimbrel
