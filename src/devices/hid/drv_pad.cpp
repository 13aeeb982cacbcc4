/*
 * Pad driver: FindDev opens the general collection under the lower-case match text and counts as
 * found only when a first read of the general report succeeds. That read stays in discovered_
 * until ClearHandle.
 */
#include "devices/hid/drv_pad.h"

#include "base/log.h"

namespace nimbrel {

CDrvPad::CDrvPad(HidAccess& access, Pacer& pacer, UsbId usb) : CHidDrv(access, pacer), usb_(usb) {}

CDrvPad::~CDrvPad() { ClearHandle(); }

std::uint32_t CDrvPad::GetHandle() {
  auto lock = Hold();
  return m_hGeneral.id;
}

void CDrvPad::ClearHandle() {
  auto lock = Hold();
  g_pfnLog("CDrvPad::ClearHandle");
  m_hGeneral.Reset();
  // Dropped together with the handle, so Discovered describes only the handle currently open.
  discovered_.reset();
}

std::optional<pad::General> CDrvPad::Discovered() const {
  auto lock = Hold();
  return discovered_;
}

Discovery CDrvPad::FindDev() {
  auto lock = Hold();
  ClearHandle();
  const std::string text = MatchTextLower(usb_.vid, usb_.pid);
  g_pfnLog("CDrvPad  FindDev: looking for %s", text.c_str());
  m_hGeneral = OpenCollection(text, FeatureLengthFilter(pad::kReportLength), "general");
  g_pfnLog("m_hGeneral=0x%x", m_hGeneral.id);
  if (!m_hGeneral) return Discovery::kNotFound;
  auto general = PadGetData();
  if (!general) {
    g_pfnLog("FindDev: Get general data error, err=0x%x", LastError());
    // A collection that opens but cannot be read is released, so GetHandle returns 0 again.
    ClearHandle();
    return Discovery::kNotFound;
  }
  discovered_ = general;
  return Discovery::kFound;
}

std::optional<pad::General> CDrvPad::PadGetData() {
  auto lock = Hold();
  pad::Report report{};
  // Byte 0 carries the report id for the feature read.
  report[0] = pad::kReportId;
  if (!GetFeatureRetried(m_hGeneral, report, "PadGetData")) {
    g_pfnLog("GetCommand err=%d", LastError());
    return std::nullopt;
  }
  return pad::ParseReport(report);
}

int CDrvPad::PadSendData(const pad::General& general) {
  auto lock = Hold();
  if (!SetFeatureRetried(m_hGeneral, pad::BuildReport(general))) {
    g_pfnLog("SendCommand err=%d", LastError());
    return 0;
  }
  // 1 on a successful write; 0 after the error is logged.
  return 1;
}

}  // namespace nimbrel
