/*
 * Fills a DeviceDescriptions for the virtual mouse: first the sensor DPI table, then sensor 0 with
 * six DPI levels and three modes, then the first 21 keys of every mode.
 */
#include "devices/virtual/virtual_mouse_description.h"

#include "descriptions/key_info.h"
#include "descriptions/sensor_tables.h"

namespace nimbrel {

void DescribeVirtualMouse(DeviceDescriptions& desc, UserPrompts& prompts) {
  BuildSensorDpiTable(desc.sensorTable);
  SensorCfg& s = desc.sensors[0];
  s.Sensor = 0x3360;
  s.nDM = 6;
  s.nModeNum = 3;
  s.dpi = {1000, 1600, 2000, 4000, 6000, 8000};
  desc.set_cur_sensor(0x3360, prompts);
  for (auto& mode : desc.g_defMsKey) {
    for (int k = 0; k < 21; ++k) {
      KeyInfo& ki = mode[static_cast<std::size_t>(k)];
      // k % 5 cycles through five button ids from kIdClick, so key 7 gets kIdClick + 2.
      ki.FunID = MakeFunID(kKindMouseButton, kIdClick + (k % 5));
      ki.nMatrixInx = k < 20 ? k + 1 : 0;
    }
  }
}

}  // namespace nimbrel
