/*
 * Drives the mouse through three vendor collections: command, data and notification. Discovery
 * tries the configured product id and then two alternates, and needs only the command and data
 * collections. It then reads the mode and general page 1, maps the reported sensor index, checks
 * the sensor against the configuration and records each mode's DPI and lift-off levels in the
 * shared MouseDeviceState. Reads send a command, wait delay_ and then read the command or data
 * collection. Notify gives the service thread its own references to the notification collection
 * and to a stop signal, which Stop and CloseLocked fire.
 */
#include "devices/hid/drv_vesk.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/log.h"
#include "base/user_prompts.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

namespace {

// The two product ids every mouse of the family may also carry.
constexpr std::uint16_t kAltPid1 = 0x1007;
constexpr std::uint16_t kAltPid2 = 0x0028;

// Always passes two ints; a format with one conversion ignores the second. The text is cut at 127
// characters.
std::string Format(const char* format, int a, int b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

CDrvVesk::CDrvVesk(HidAccess& access, Pacer& pacer, UserPrompts& prompts, MouseDrvConfig config,
                   MouseSensorAccess& sensors, MouseDeviceState& state)
    : CHidDrv(access, pacer),
      prompts_(prompts),
      config_(config),
      sensors_(sensors),
      state_(state),
      delay_(DecodeMouseVariant(config.nMsFw).slow_commands ? 40 : 20) {}

CDrvVesk::~CDrvVesk() { ClearHandle(); }

int CDrvVesk::Start(EventSink* sink) {
  auto lock = Hold();
  // Clearing the flag lets a driver that was stopped be started again.
  stop_flag_ = false;
  // The service thread that reads Notify() is started here by the device
  // events layer.
  return CHidDrv::Start(sink);
}

int CDrvVesk::Stop() {
  auto lock = Hold();
  // Stop only flags and wakes the reader. The handles stay open until ClearHandle or destruction.
  stop_flag_ = true;
  if (notify_closed_) notify_closed_->Signal();
  return 1;
}

std::uint32_t CDrvVesk::GetHandle() {
  auto lock = Hold();
  return m_hCmd.id;
}

void CDrvVesk::ClearHandle() {
  auto lock = Hold();
  g_pfnLog("CDrvVesk::ClearHandle");
  CloseLocked();
}

void CDrvVesk::CloseLocked() {
  // Wake a reader blocked on the notification collection before letting go
  // of it; the reader's own reference keeps the node open until it returns.
  if (notify_closed_) notify_closed_->Signal();
  // A new signal is made only by Discover, after the command and data collections open, so none
  // exists between sessions.
  notify_closed_.reset();
  m_hCmd.Reset();
  m_hData.Reset();
  m_hNotify.Reset();
}

CDrvVesk::NotifySession CDrvVesk::Notify() {
  auto lock = Hold();
  // Both shared pointers are copied under the lock; with no open session both come back null.
  return {m_hNotify.device, notify_closed_};
}

int CDrvVesk::Mode() const {
  auto lock = Hold();
  return mode_;
}

int CDrvVesk::DetectedSensor() const {
  auto lock = Hold();
  return sensor_;
}

int CDrvVesk::IsPresent() {
  const std::string text = MatchTextLower(config_.usb.vid, config_.usb.pid);
  return access_.IsPresent(kVendorUsagePage, kVendorUsage, text, FeatureLengthFilter(mouse::kDataReportLength)) ? 1
                                                                                                                 : 0;
}

// --- primitive transfers ---

int CDrvVesk::SendCmd(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4) {
  auto lock = Hold();
  g_pfnLog("SendCmd: %02x,%02x,%02x,%02x,%02x", c0, c1, c2, c3, c4);
  const mouse::CmdReport report = mouse::BuildCommand({c0, c1, c2, c3, c4});
  if (!SetFeatureRetried(m_hCmd, report)) {
    g_pfnLog("SendCmd err=%d", LastError());
    return 0;
  }
  return 1;
}

std::optional<mouse::CmdBytes> CDrvVesk::GetCmd() {
  auto lock = Hold();
  mouse::CmdReport report{};
  report[0] = mouse::kCmdReportId;
  if (!GetFeatureRetried(m_hCmd, report, "GetCmd")) {
    g_pfnLog("GetCmd err=%d", LastError());
    return std::nullopt;
  }
  const mouse::CmdBytes c = mouse::ParseCommand(report);
  g_pfnLog("GetCmd %x %x %x %x %x", c[0], c[1], c[2], c[3], c[4]);
  return c;
}

int CDrvVesk::SendData(const mouse::DataBlock& block) {
  auto lock = Hold();
  g_pfnLog("SendData: %02x,%02x,%02x,%02x,%02x", mouse::kDataReportId, block[0], block[1], block[2], block[3]);
  const mouse::DataReport report = mouse::BuildDataReport(block);
  if (!SetFeatureRetried(m_hData, report)) {
    g_pfnLog("SendData err=%d", LastError());
    return 0;
  }
  return 1;
}

std::optional<mouse::GeneralPage> CDrvVesk::GetData() {
  auto lock = Hold();
  mouse::DataReport report{};
  report[0] = mouse::kDataReportId;
  if (!GetFeatureRetried(m_hData, report, "GetData")) {
    g_pfnLog("GetData err=%d", LastError());
    return std::nullopt;
  }
  return mouse::ParseGeneral(report);
}

// --- commands ---

int CDrvVesk::GetMode() {
  auto lock = Hold();
  // A failed send or read gives 0xFF, as does a mode outside 1..kModeCount. For example, answer
  // byte 1 = 2 gives mode 2, and 0 gives 0xFF.
  if (!SendCmd(mouse::kCmdMode, 0, 0, 0, 0)) return 0xFF;
  pacer_.Wait(delay_);
  const auto c = GetCmd();
  if (!c) return 0xFF;
  const int mode = (*c)[1];
  return mode >= 1 && mode <= mouse::kModeCount ? mode : 0xFF;
}

int CDrvVesk::SetMode(int mode, int, int) {
  // Takes a 0-based mode index and sends the mode number: index 0 goes out as 1. The other two
  // arguments are ignored.
  if (mode < 0 || mode >= mouse::kModeCount) {
    g_pfnLog("SetMode: parameter err");
    return 0;
  }
  return SendCmd(mouse::kCmdMode, static_cast<std::uint8_t>(mode + 1), 0, 0, 0);
}

std::optional<mouse::GeneralPage> CDrvVesk::ReadGeneral(int page) {
  // The page is checked before the lock is taken, so a bad page costs no transfer.
  const auto command = mouse::GeneralCommand(page);
  if (!command) {
    g_pfnLog("ReadGeneral: parameter err");
    return std::nullopt;
  }
  // The lock spans command, wait and read, so no other transfer can come between the command and
  // its answer.
  auto lock = Hold();
  if (!SendCmd(*command, 0, 0, 0, 0)) return std::nullopt;
  pacer_.Wait(delay_);
  return GetData();
}

int CDrvVesk::WriteGeneral(int page, std::span<const std::uint8_t> data) {
  const auto command = mouse::GeneralCommand(page);
  // The block is empty when the page has no command or the data does not fit the block.
  const auto block = command ? mouse::BuildBlock(*command, mouse::kGeneralWord, data) : std::nullopt;
  if (!block) {
    g_pfnLog("SetProfile: parameter err");
    return 0;
  }
  return SendData(*block);
}

int CDrvVesk::SetMatrix(int mode, std::span<const std::uint8_t> codes) {
  const auto command = mouse::MatrixCommand(mode);
  const auto block = command ? mouse::BuildBlock(*command, mouse::kMatrixWord, codes) : std::nullopt;
  if (!block) {
    g_pfnLog("SetMatrix: parameter err");
    return 0;
  }
  g_pfnLog("SetMatrix[Pro%d]:", mode);
  HexDump(codes.data(), codes.size(), 16, nullptr);
  return SendData(*block);
}

int CDrvVesk::SetMacro(int buffer, std::span<const std::uint8_t> data) {
  // The buffer number must fit in one byte, and the data gets one byte less than the payload limit
  // because payload byte 0 holds the buffer number.
  if (buffer < 1 || buffer > 0xFF || data.size() > static_cast<std::size_t>(mouse::kMaxPayload - 1)) {
    g_pfnLog("SetMacro: parameter err");
    return 0;
  }
  g_pfnLog("SetMacro Buffer[%d]:", buffer);
  // Only the first 64 bytes go to the log.
  HexDump(data.data(), std::min<std::size_t>(data.size(), 64), 16, nullptr);
  // Payload byte 0 names the buffer, the macro follows.
  std::vector<std::uint8_t> payload;
  payload.reserve(data.size() + 1);
  payload.push_back(static_cast<std::uint8_t>(buffer));
  payload.insert(payload.end(), data.begin(), data.end());
  return SendData(*mouse::BuildBlock(mouse::kMacroBlock, mouse::kMacroWord, payload));
}

int CDrvVesk::SetDebounce(std::uint8_t value) { return SendCmd(mouse::kCmdDebounce, value, 0, 0, 0); }

int CDrvVesk::SetLOD2(std::uint8_t nLod, std::uint8_t nFixLine) {
  return SendCmd(mouse::kCmdLiftOff, nLod, nFixLine, 0, 0);
}

int CDrvVesk::SetGunData(std::span<const std::uint32_t> colours, std::uint8_t mode_byte) {
  const auto block = mouse::BuildGunBlock(colours, mode_byte);
  if (!block) {
    g_pfnLog("SetGunData: parameter err");
    return 0;
  }
  return SendData(*block);
}

// --- discovery ---

Discovery CDrvVesk::FindDev() {
  auto lock = Hold();
  return Discover();
}

Discovery CDrvVesk::Discover() {
  std::vector<std::uint16_t> candidates;
  // The configured id goes first unless it equals an alternate, so no id is tried twice. For
  // example, configured 0x1007 gives the list 0x1007, 0x0028.
  if (config_.usb.pid != kAltPid1 && config_.usb.pid != kAltPid2) candidates.push_back(config_.usb.pid);
  candidates.push_back(kAltPid1);
  candidates.push_back(kAltPid2);

  for (const std::uint16_t pid : candidates) {
    if (pid == 0) continue;
    // Handles left by the previous candidate are dropped before each try.
    ClearHandle();
    const std::string text = MatchTextLower(config_.usb.vid, pid);
    g_pfnLog("CDrvVesk  FindDev: looking for %s", text.c_str());
    m_hCmd = OpenCollection(text, FeatureLengthFilter(mouse::kCmdReportLength), "cmd");
    m_hData = OpenCollection(text, FeatureLengthFilter(mouse::kDataReportLength), "data");
    m_hNotify = OpenCollection(text, InputLengthFilter(mouse::kNotifyReportLength), "notify");
    // The notification collection is optional; the search stops at the first id that gives both
    // command and data.
    if (m_hCmd && m_hData) break;
  }
  g_pfnLog("m_hCmd=0x%x, m_hData=0x%x, m_hNotify=0x%x", m_hCmd.id, m_hData.id, m_hNotify.id);
  if (!m_hCmd || !m_hData) {
    ClearHandle();
    return Discovery::kNotFound;
  }
  // Each session gets a new signal, because CloseLocked signals and drops the old one.
  notify_closed_ = MakeStopSignal();

  pacer_.Wait(delay_);
  // The mode is stored even when it is 0xFF, so nCurMode shows a failed read.
  mode_ = GetMode();
  state_.nCurMode = mode_;
  g_pfnLog("FindDev: GetMode= %d", mode_);

  pacer_.Wait(delay_);
  const auto page1 = ReadGeneral(1);
  if (!page1) {
    g_pfnLog("FindDev: Get general data error, err=0x%x", LastError());
    ClearHandle();
    return Discovery::kNotFound;
  }
  g_pfnLog("GetProfile");
  HexDump(page1->data(), 80, 16, nullptr);
  // A blank first page is only logged; it is still used for the sensor index and the levels of
  // mode 1.
  if (mouse::IsBlankPage(*page1)) g_pfnLog("FindDev: general data page %d is blank", 1);

  const int index = mouse::SensorIndex(*page1);
  const int sensor = sensors_.GetSenosr(index);
  sensor_ = sensor;
  g_pfnLog("nMsSensor=0x%x, bAutoSwitch=%x", sensor, config_.bAutoSwitch ? 1 : 0);
  if (sensor == 0) {
    // Refused, but the collections stay open.
    prompts_.MessageBox("Warning", "     Senr error    ");
    return Discovery::kRefused;
  }
  // With auto switch, any sensor that has a configuration is adopted. Without it, the sensor must
  // equal the configured one.
  if (config_.bAutoSwitch) {
    if (!sensors_.FindSensorCfg(sensor)) {
      const std::string message = Format("Sensor %04x is not supported", sensor);
      g_pfnLog("%s", message.c_str());
      prompts_.ShowMessage(message);
      ClearHandle();
      return Discovery::kNotFound;
    }
    sensors_.set_cur_sensor(sensor);
  } else if (sensor != sensors_.nCfgSensor()) {
    const std::string message = Format("Sensor unmatch: dev=0x%04x, cfg=0x%04x", sensor, sensors_.nCfgSensor());
    g_pfnLog("%s", message.c_str());
    prompts_.MessageBox("Warning", message);
    ClearHandle();
    return Discovery::kRefused;
  }

  // After set_cur_sensor this reflects the sensor just adopted. When there is no configuration,
  // the levels are skipped and discovery still succeeds.
  const auto cfg = sensors_.pSensorCfg();
  if (!cfg) {
    g_pfnLog("FindDev: pSensorCfg is null for 0x%x", sensor);
  } else {
    ReadModeLevels(1, *page1, *cfg);
    // Page 1 is reused rather than read again. Pages 2 up to min(nMDNUM, kModeCount) are read, and
    // a page that fails to read leaves its mode's levels as they were.
    for (int page_number = 2; page_number <= std::min(cfg->nMDNUM, mouse::kModeCount); ++page_number) {
      pacer_.Wait(delay_);
      const auto page = ReadGeneral(page_number);
      if (page) ReadModeLevels(page_number, *page, *cfg);
    }
  }
  g_pfnLog("g_nCurDpiLevel = %d, %d, %d", state_.g_nCurDpiLevel[0], state_.g_nCurDpiLevel[1],
           state_.g_nCurDpiLevel[2]);
  if (config_.nLOD != 0) {
    g_pfnLog("g_nCurLODLevel = %d, %d, %d", state_.g_nCurLODLevel[0], state_.g_nCurLODLevel[1],
             state_.g_nCurLODLevel[2]);
  }
  return Discovery::kFound;
}

void CDrvVesk::ReadModeLevels(int page_number, const mouse::GeneralPage& page, const SensorModes& sensor) {
  // The page number is the mode number, so page 1 fills index 0.
  const int mode = page_number - 1;
  // A blank page beyond the first leaves that mode's stored levels unchanged.
  if (page_number > 1 && mouse::IsBlankPage(page)) {
    g_pfnLog("FindDev: general data page %d is blank", page_number);
    return;
  }
  if (config_.nLOD != 0) {
    // The lift-off level is read only when the description defines lift-off levels; the low byte
    // of nLOD gives their count.
    if (const auto lod = mouse::CurrentLodLevel(page, config_.nLOD & 0xFF, config_.dwLODVal)) {
      state_.g_nCurLODLevel[mode] = *lod;
    }
  }
  const int level = mouse::CurrentDpiLevel(page, sensor.nDM);
  // Only a level in 0..nDM-1 is stored. With nDM = 6, a level of 6 or of -1 keeps the previous
  // value.
  if (level >= 0 && level < sensor.nDM) state_.g_nCurDpiLevel[mode] = level;
}

}  // namespace nimbrel
