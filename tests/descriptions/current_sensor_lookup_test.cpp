#include "descriptions/device_descriptions.h"

#include <gtest/gtest.h>

#include "descriptions/description_fixture.h"
#include "model/key_catalogue.h"
#include "model/key_code.h"

namespace nimbrel {
namespace {

KeyInfo Snipe(std::uint32_t level) {
  KeyInfo ki;
  ki.FunID = MakeFunID(kKindSpecial, kIdSnipe);
  ki.Param = level;
  return ki;
}

// The DPI-lock key takes the lock code and the DPI of the described sensor's
// level, and cannot be stored once the level or the sensor is missing.
TEST(CurrentSensorLookup, SnipeUsesTheCurrentSensorsList) {
  auto l = test::LoadMouse("[MS]\nSensor=13152\nSnipMenu=1,0\n" +
                           test::Sensor3360("DPISET=400,800,1600\nDPIHW=5,6,7\nDPILK=9,10,11\n") +
                           "[SENSOR_2]\nSensor=13200\n");
  ASSERT_NE(l->d.pSensorCfg(), nullptr);
  CurrentSensorLookup sensor(l->d);
  KeyContext ctx;
  ctx.sensor = &sensor;
  ctx.texts = [](std::string_view id) { return std::string(id); };

  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Snipe(1), ctx), 0x0942);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Snipe(3), ctx), 0x0B42);
  EXPECT_EQ(GetKeyName(Snipe(2), ctx), "tc_snipe - 800");
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Snipe(4), ctx), -1);
  EXPECT_EQ(GetKeyName(Snipe(4), ctx), "tc_snipe - 0");

  test::RecordingPrompts prompts;
  l->d.set_cur_sensor(0x1234, prompts);
  EXPECT_EQ(keyinfo_to_hardware_code(KeyFamily::Vesk, Snipe(1), ctx), -1);
  EXPECT_EQ(GetKeyName(Snipe(1), ctx), "tc_snipe - 0");
}

}  // namespace
}  // namespace nimbrel
