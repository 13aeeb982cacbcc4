// The demo mouse's driver as the driver tests make it, whether the mouse is
// reached on the virtual bus or through real hidraw nodes: the 0x3360 sensor
// configured (six levels, three modes) and reported at index 6, 0x3389 at
// index 15 without a configuration, two lift-off levels. A fixture derives
// from DemoMouseParts and calls MakeMouse with its access and pacer.
#pragma once

#include <memory>
#include <optional>

#include "devices/hid/drv_vesk.h"
#include "devices/virtual/virtual_device.h"
#include "support/test_support.h"

namespace nimbrel::test {

class DemoSensors final : public MouseSensorAccess {
 public:
  int current = 0x3360;
  int GetSenosr(int index) override { return index == 6 ? 0x3360 : index == 15 ? 0x3389 : 0; }
  std::optional<SensorModes> FindSensorCfg(int id) override {
    if (id == 0x3360) return SensorModes{0x3360, 6, 3};
    return std::nullopt;
  }
  void set_cur_sensor(int id) override { current = id; }
  int nCfgSensor() override { return current; }
  std::optional<SensorModes> pSensorCfg() override { return FindSensorCfg(current); }
};

struct DemoMouseParts {
  RecordingPrompts prompts;
  DemoSensors sensors;
  MouseDeviceState state;

  std::unique_ptr<CDrvVesk> MakeMouse(HidAccess& access, Pacer& pacer, const VirtualDevice& mouse) {
    MouseDrvConfig config;
    config.usb = {mouse.vendor_id(), mouse.product_id()};
    config.nLOD = 2;
    return std::make_unique<CDrvVesk>(access, pacer, prompts, config, sensors, state);
  }
};

}  // namespace nimbrel::test
