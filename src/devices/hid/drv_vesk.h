// CDrvVesk: the mouse driver (also the mouse half of a keyboard+mouse
// combo). Three collections of the vendor page: command (6-byte feature),
// data (520-byte feature) and notification (8-byte input, read by the
// service thread).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "devices/hid/hid_drv.h"
#include "devices/hid/mouse_protocol.h"

namespace nimbrel {

class UserPrompts;

// What the driver reads of the mouse description.
struct MouseDrvConfig {
  UsbId usb;                          // VID, PID (PID already resolved from 0)
  bool bAutoSwitch = false;           // AutoSw: follow the sensor the mouse reports
  int nLOD = 0;                       // LOD: low byte = number of lift-off levels
  std::uint32_t dwLODVal = 0xECA86420;  // LODVal: nibble i = hardware value of level i
  int nMsFw = 0;                      // MsFw: low nibble 1 = slow firmware (40 ms delay)
};

// Of one sensor configuration (SensorCfg), what discovery needs.
struct SensorModes {
  int nSensor = 0;
  int nDM = 6;     // DPI levels
  int nMDNUM = 3;  // modes, 1..3
};

// The sensor side of the mouse description: mapping of the reported sensor
// index and the current sensor configuration.
class MouseSensorAccess {
 public:
  virtual ~MouseSensorAccess() = default;
  // Reported sensor index -> sensor id (0 for an index outside the table).
  virtual int GetSenosr(int index) = 0;
  virtual std::optional<SensorModes> FindSensorCfg(int id) = 0;
  virtual void set_cur_sensor(int id) = 0;
  virtual int nCfgSensor() = 0;
  // pSensorCfg; nothing when the current sensor has no configuration.
  virtual std::optional<SensorModes> pSensorCfg() = 0;
};

// The mouse state that discovery reads. Indexed by mode index 0..2
// (mode number - 1).
struct MouseDeviceState {
  int nCurMode = -1;  // mode number 1..3 as the mouse reported it, 0xFF unknown, -1 never read
  std::array<int, mouse::kModeCount> g_nCurDpiLevel{};
  std::array<int, mouse::kModeCount> g_nCurLODLevel{};
};

class CDrvVesk final : public CHidDrv {
 public:
  // state is the description's record of the mouse state (Ms); discovery
  // writes into it under the driver's lock.
  CDrvVesk(HidAccess& access, Pacer& pacer, UserPrompts& prompts, MouseDrvConfig config, MouseSensorAccess& sensors,
           MouseDeviceState& state);
  ~CDrvVesk() override;

  Discovery FindDev() override;
  int IsPresent() override;
  int Start(EventSink* sink) override;
  int Stop() override;
  std::uint32_t GetHandle() override;
  void ClearHandle() override;
  int SetMode(int mode, int = 0, int = 0) override;

  // The command delay: 20 ms, 40 ms on the slow firmware.
  int Delay() const { return delay_; }
  // The mode read at the last discovery (mode number, 0xFF unknown, -1 none).
  int Mode() const;
  // The sensor id that the last discovery read (0 before).
  int DetectedSensor() const;

  // Primitive transfers; 1 on success, 0 on failure.
  int SendCmd(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4);
  std::optional<mouse::CmdBytes> GetCmd();
  int SendData(const mouse::DataBlock& block);
  std::optional<mouse::GeneralPage> GetData();

  // Commands.
  int GetMode();  // mode number 1..3, 0xFF otherwise or on failure
  std::optional<mouse::GeneralPage> ReadGeneral(int page);
  int WriteGeneral(int page, std::span<const std::uint8_t> data);
  int SetMatrix(int mode, std::span<const std::uint8_t> codes);
  int SetMacro(int buffer, std::span<const std::uint8_t> data);
  int SetDebounce(std::uint8_t value);
  int SetLOD2(std::uint8_t nLod, std::uint8_t nFixLine);
  int SetGunData(std::span<const std::uint32_t> colours, std::uint8_t mode_byte);

  // For the service thread (device events): the notification collection of
  // the current session and a signal that fires when the session's handles
  // are closed or the driver stops, so that a blocked read returns at once.
  // The collection stays valid while the reader holds it.
  struct NotifySession {
    std::shared_ptr<HidDevice> device;
    std::shared_ptr<StopSignal> closed;
  };
  NotifySession Notify();
  bool Stopping() const { return stop_flag_.load(); }
  EventSink* Sink() const { return sink_; }

 private:
  void CloseLocked();
  Discovery Discover();
  void ReadModeLevels(int page_number, const mouse::GeneralPage& page, const SensorModes& sensor);

  UserPrompts& prompts_;
  MouseDrvConfig config_;
  MouseSensorAccess& sensors_;
  MouseDeviceState& state_;
  int delay_;

  DrvHandle m_hCmd;
  DrvHandle m_hData;
  DrvHandle m_hNotify;
  std::shared_ptr<StopSignal> notify_closed_;
  std::atomic<bool> stop_flag_{false};
  int mode_ = -1;
  int sensor_ = 0;
};

}  // namespace nimbrel
