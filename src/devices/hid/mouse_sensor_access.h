// The mouse description as the mouse driver's discovery sees it: the
// reported sensor index mapped to a sensor, the sensor slots, and the
// current sensor, which discovery may change (AutoSw).
#pragma once

#include "base/user_prompts.h"
#include "descriptions/device_descriptions.h"
#include "descriptions/global_settings.h"
#include "devices/hid/drv_vesk.h"

namespace nimbrel {

class DescriptionSensorAccess final : public MouseSensorAccess {
 public:
  // prompts shows the message of a sensor without a slot.
  DescriptionSensorAccess(DeviceDescriptions& d, UserPrompts& prompts) : d_(d), prompts_(prompts) {}

  int GetSenosr(int index) override { return nimbrel::GetSenosr(index); }
  std::optional<SensorModes> FindSensorCfg(int id) override { return Modes(d_.FindSensorCfg(id)); }
  void set_cur_sensor(int id) override { d_.set_cur_sensor(id, prompts_); }
  int nCfgSensor() override { return d_.nCfgSensor; }
  std::optional<SensorModes> pSensorCfg() override { return Modes(d_.pSensorCfg()); }

 private:
  static std::optional<SensorModes> Modes(const SensorCfg* s) {
    if (!s) return std::nullopt;
    return SensorModes{s->Sensor, s->nDM, s->nModeNum};
  }
  DeviceDescriptions& d_;
  UserPrompts& prompts_;
};

// What the mouse driver reads of the description and the settings.
inline MouseDrvConfig MakeMouseDrvConfig(const MouseDescription& ms, const GlobalSettings& gVar) {
  MouseDrvConfig c;
  c.usb = UsbId{static_cast<std::uint16_t>(ms.VID), static_cast<std::uint16_t>(ms.PID)};
  c.bAutoSwitch = ms.bAutoSwitch != 0;
  c.nLOD = static_cast<int>(ms.LOD);
  c.dwLODVal = ms.LODVal;
  c.nMsFw = gVar.nMsFw;
  return c;
}

}  // namespace nimbrel
