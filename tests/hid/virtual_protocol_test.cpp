// The drivers against the virtual devices (the firmware side of every
// protocol), with the test pacer: what arrives in the device, what the
// driver reads back, the trace of an exchange, faults and plugging.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "base/file_io.h"
#include "descriptions/device_descriptions.h"
#include "devices/hid/drv_olm.h"
#include "devices/hid/drv_pad.h"
#include "devices/hid/drv_tarn.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/hid_trace.h"
#include "devices/hid/mouse_sensor_access.h"
#include "devices/virtual/virtual_demo_set.h"
#include "hid/olm_switch_keys.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// The description comes first: the driver takes its configuration from it.
struct DescribedMouse {
  // The description is filled in before any driver or sensor access is built from it.
  // set_cur_sensor makes 0x3360 the configured sensor, which the refusal message later shows as
  // cfg=0x3360. The second entry, 0x3050, has two modes; the AutoSw case reads those two modes
  // after switching to it.
  DescribedMouse() {
    d.Ms.VID = 0x258A;
    d.Ms.PID = 0x1007;
    d.Ms.LOD = 4;
    d.Ms.LODVal = 0x3210;  // lift-off level i has hardware value i
    d.sensors[0].Sensor = 0x3360;
    d.sensors[0].nDM = 6;
    d.sensors[0].nModeNum = 3;
    d.sensors[1].Sensor = 0x3050;
    d.sensors[1].nDM = 6;
    d.sensors[1].nModeNum = 2;
    d.set_cur_sensor(0x3360, prompts);
  }
  test::RecordingPrompts prompts;
  DeviceDescriptions d;
};

// The description is a base class, so d and prompts are constructed before the members below. The
// initialisers of sensors and drv (through Config()) read them, and they would see unconstructed
// objects if the two were plain members declared later.
class VirtualMouseTest : public ::testing::Test, protected DescribedMouse {
 protected:
  // Three modes with current mode 1. Discovery must read back exactly these values: DPI levels {1,
  // 0, 3} and lift-off levels {1, 2, 3}, in mode order.
  VirtualMouseTest() {
    VirtualMouseConfig config;
    config.product_id = 0x1007;
    // With this index the mouse reports sensor 0x3360, which the first test checks. The edge-case
    // test later switches it to index 2, which reports 0x3050.
    config.sensor_index = 6;
    config.mode = 1;
    config.modes[0].current_level = 1;
    config.modes[0].disabled_mask = 0xC0;
    config.modes[0].lift_off = 1;
    config.modes[1].current_level = 0;
    config.modes[1].disabled_mask = 0xC0;
    config.modes[1].lift_off = 2;
    config.modes[2].current_level = 3;
    config.modes[2].disabled_mask = 0xE2;  // level 1 off: level 3 is position 3
    config.modes[2].lift_off = 3;
    mouse = VirtualMouse::Create(config);
    // Registering the shared mouse lets drv find it by enumeration. The test keeps its own pointer
    // to inspect state and inject faults after discovery.
    access.Add(mouse);
  }

  // Discovery is run and then its recorded waits and transfers are dropped, so each test's
  // assertions see only the traffic of the commands it sends.
  CDrvVesk& Found() {
    EXPECT_EQ(drv.FindDev(), Discovery::kFound);
    pacer.ClearWaits();
    mouse->ClearTransfers();
    return drv;
  }

  VirtualHidAccess access;
  std::shared_ptr<VirtualMouse> mouse;
  TestPacer pacer;
  test::LogCapture log;
  DescriptionSensorAccess sensors{d, prompts};
  MouseDeviceState state;
  // Members are initialised in declaration order, so drv comes last: every object it is handed,
  // and the description read by Config(), exists before it.
  CDrvVesk drv{access, pacer, prompts, Config(), sensors, state};

  // The driver configuration is made from d.Ms with default global settings. A change to d.Ms,
  // such as bAutoSwitch, is seen by a driver constructed after the change, as the edge-case test
  // does.
  MouseDrvConfig Config() const { return MakeMouseDrvConfig(d.Ms, GlobalSettings{}); }
};

TEST_F(VirtualMouseTest, DiscoveryReadsWhatTheMouseHolds) {
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
  EXPECT_EQ(state.nCurMode, 1);
  EXPECT_EQ(state.g_nCurDpiLevel, (std::array<int, 3>{1, 0, 3}));
  EXPECT_EQ(state.g_nCurLODLevel, (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(drv.DetectedSensor(), 0x3360);
  // Three handles stay open after a successful discovery, matching the cmd, data and notify OPEN
  // lines of the trace test.
  EXPECT_EQ(mouse->OpenHandleCount(), 3);
  // The pacer records every requested delay; a discovery on this mouse asks for eight of 20 ms.
  EXPECT_EQ(pacer.waits(), (std::vector<int>{20, 20, 20, 20, 20, 20, 20, 20}));
  EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(VirtualMouseTest, ApplyCommandsReachTheMouse) {
  CDrvVesk& m = Found();
  // Each byte holds its own index, so the read-back values at positions 2 and 139 show that the
  // whole 140-byte page arrived in place.
  std::vector<std::uint8_t> general(140);
  for (std::size_t i = 0; i < general.size(); ++i) general[i] = static_cast<std::uint8_t>(i);
  general[0] = 0x64;
  general[3] = 0x17;  // 7 levels enabled (byte 4 switches level 2 off), the first current
  // Setters here return 1 on success and 0 on failure, as the fault test shows.
  EXPECT_EQ(m.WriteGeneral(2, general), 1);
  const auto page = m.ReadGeneral(2);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ((*page)[2], 2);
  EXPECT_EQ((*page)[139], 139);

  // The matrix payload is 20 entries of four bytes, one per key.
  std::vector<std::uint8_t> codes(80);
  for (int k = 0; k < 20; ++k) codes[4 * k] = static_cast<std::uint8_t>(k + 1);  // little-endian code k + 1
  EXPECT_EQ(m.SetMatrix(3, codes), 1);
  std::vector<std::uint8_t> macro(510, 0);
  macro[1] = 2;  // key A pressed and released, 0x21 ms each
  const std::uint8_t events[] = {0x50, 0x21, 0x04, 0xD0, 0x21, 0x04};
  std::copy(std::begin(events), std::end(events), macro.begin() + 2);
  EXPECT_EQ(m.SetMacro(2, macro), 1);
  EXPECT_EQ(m.SetDebounce(4), 1);
  // SetLOD2(3, 0) appears in the mouse state as lift_off[0] == 3.
  EXPECT_EQ(m.SetLOD2(3, 0), 1);
  // Gun numbers 1..15 have keys in the mode-3 matrix (codes 0x61.. from key 0).
  std::vector<std::uint8_t> gun_codes(80, 0);
  // This second SetMatrix for mode 3 replaces the first. The state check therefore sees 0x61 at
  // key 0 and 0 at key 19, not the k + 1 codes. Mode 3 is matrix[2] in the zero-based state array.
  for (int k = 0; k < 15; ++k) gun_codes[4 * k] = static_cast<std::uint8_t>(0x61 + k);
  EXPECT_EQ(m.SetMatrix(3, gun_codes), 1);
  // 21 gun entries with 15 filled. Entry 0 is 0x00332211, and the state's first gun byte is 0x11,
  // its low byte.
  std::vector<std::uint32_t> guns(21, 0);
  for (int g = 0; g < 15; ++g) guns[static_cast<std::size_t>(g)] = 0x00332211;
  EXPECT_EQ(m.SetGunData(guns, 0x07), 1);
  // After SetMode with 2, the mouse state and GetMode both report 3. Discovery with mouse mode 1
  // reports 1, so this argument counts one lower than the reported mode.
  EXPECT_EQ(m.SetMode(2, 0, 0), 1);

  const VirtualMouseState s = mouse->State();
  EXPECT_EQ(s.matrix[2][0], 0x61u);
  EXPECT_EQ(s.matrix[2][19], 0u);
  ASSERT_EQ(s.macros.count(2), 1u);
  EXPECT_EQ(s.macros.at(2), macro);
  EXPECT_EQ(s.debounce, std::optional<std::uint8_t>(4));
  EXPECT_EQ(s.lift_off[0], std::optional<std::uint8_t>(3));
  ASSERT_TRUE(s.gun_data.has_value());
  EXPECT_EQ((*s.gun_data)[0], 0x11);
  EXPECT_EQ((*s.gun_data)[36], 0x07);  // red of gun 13 carries the mode byte
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(m.GetMode(), 3);
}

TEST_F(VirtualMouseTest, TraceOfAModeQuery) {
  test::TempDir dir;
  const auto path = dir / "t";
  {
    // The traced driver runs inside this block. The block ends before the file is read, so the
    // driver and the trace are destroyed first and everything they write, including the CLOSE
    // line, is in the file.
    auto trace = TransferTrace::Create(path);
    ASSERT_TRUE(trace);
    TracingHidAccess traced(access, trace);
    TracingPacer traced_pacer(pacer, trace);
    CDrvVesk m(traced, traced_pacer, prompts, Config(), sensors, state);
    EXPECT_EQ(m.FindDev(), Discovery::kFound);
    EXPECT_EQ(m.GetMode(), 1);
  }
  const auto text = ReadWholeFile(path);
  ASSERT_TRUE(text.has_value());
  const std::string t(text->begin(), text->end());
  // The mode query at the end: command, the delay, the answer.
  EXPECT_NE(t.find("SET 258a:1007 050200000000\nWAIT 20\nGET 258a:1007 050201000000\n"), std::string::npos) << t;
  // All three handles are opened in the order cmd, data, notify.
  EXPECT_NE(t.find("OPEN 258a:1007 cmd ok\nOPEN 258a:1007 data ok\nOPEN 258a:1007 notify ok\n"), std::string::npos);
  EXPECT_NE(t.find("SET 258a:1007 051100000000\nWAIT 20\nGET 258a:1007 0411"), std::string::npos);
  EXPECT_NE(t.find("CLOSE 258a:1007 cmd"), std::string::npos);
}

TEST_F(VirtualMouseTest, RetryRuleWithInjectedFaults) {
  CDrvVesk& m = Found();
  // One injected failure costs one retry after a 200 ms wait, and the command still succeeds. With
  // failures from then on, the driver waits 200 ms twice, returns 0 and logs the error. The
  // recorded waits contain only these retry delays.
  mouse->FailTransfer(1, FaultRepeat::kOnce);
  EXPECT_EQ(m.SetDebounce(2), 1);
  EXPECT_EQ(pacer.waits(), std::vector<int>{200});

  pacer.ClearWaits();
  mouse->FailTransfer(1, FaultRepeat::kFromThenOn);
  EXPECT_EQ(m.SetDebounce(2), 0);
  EXPECT_EQ(pacer.waits(), (std::vector<int>{200, 200}));
  EXPECT_TRUE(log.Contains("SendCmd err="));
  // The faults are cleared first, so the GetMode failure below comes from the silent mouse, not
  // from an injected transfer fault.
  mouse->ClearFaults();

  mouse->StopAnswering();
  // GetMode gives 0xFF when no answer comes, and logs the failed read.
  EXPECT_EQ(m.GetMode(), 0xFF);
  EXPECT_TRUE(log.Contains("GetCmd err="));
}

TEST_F(VirtualMouseTest, DiscoveryEdgeCases) {
  // No device at all.
  VirtualHidAccess nothing;
  // A driver over an access with no devices reports kNotFound and keeps handle 0.
  CDrvVesk none(nothing, pacer, prompts, Config(), sensors, state);
  EXPECT_EQ(none.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(none.GetHandle(), 0u);

  // Another sensor, AutoSw off: refused and closed.
  mouse->SetSensorIndex(2);
  // The mouse now reports 0x3050. With AutoSw off the driver refuses, closes all three handles and
  // prompts once with both sensor numbers.
  EXPECT_EQ(drv.FindDev(), Discovery::kRefused);
  EXPECT_EQ(mouse->OpenHandleCount(), 0);
  ASSERT_EQ(prompts.messages().size(), 1u);
  EXPECT_EQ(prompts.messages()[0].text, "Sensor unmatch: dev=0x3050, cfg=0x3360");

  // The same with AutoSw on: the sensor follows, its two modes are read.
  d.Ms.bAutoSwitch = 1;
  // This driver is built after bAutoSwitch is set, so its Config() carries the change. Discovery
  // then moves the description's configured sensor to the detected 0x3050.
  CDrvVesk auto_switch(access, pacer, prompts, Config(), sensors, state);
  EXPECT_EQ(auto_switch.FindDev(), Discovery::kFound);
  EXPECT_EQ(d.nCfgSensor, 0x3050);

  // Pages of 0xFF: refused as a mouse without a sensor.
  mouse->Edit([](VirtualMouseState& s) {
    for (auto& page : s.general) page.fill(0xFF);
  });
  // With every general page at 0xFF, discovery refuses the mouse, and the last prompt is the
  // sensor error text.
  EXPECT_EQ(drv.FindDev(), Discovery::kRefused);
  EXPECT_EQ(prompts.messages().back().text, "     Senr error    ");

  // Unplugged: transfers on the old handles fail, discovery finds nothing.
  mouse->Unplug();
  // After Unplug, transfers on handles opened earlier fail and a new discovery finds nothing.
  // Before rediscovering, the 0xFF pages are replaced with pages from BuildGeneralPage(2, {}).
  EXPECT_EQ(drv.SetDebounce(1), 0);
  EXPECT_EQ(drv.FindDev(), Discovery::kNotFound);
  mouse->Plug();
  mouse->Edit([](VirtualMouseState& s) {
    for (auto& page : s.general) page = VirtualMouse::BuildGeneralPage(2, {});
  });
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
}

TEST(VirtualKeyboardTest, TarnOperations) {
  VirtualHidAccess access;
  VirtualTarnConfig tarn;
  tarn.product_id = 0x0016;
  auto kb = VirtualTarnKeyboard::Create(tarn);
  access.Add(kb);
  TestPacer pacer;
  test::LogCapture log;
  // This driver gets the vendor and product ids directly instead of a device description.
  CDrvTarn drv(access, pacer, {0x258A, 0x0016});
  ASSERT_EQ(drv.FindDev(), Discovery::kFound);

  const auto config = drv.ReadConfig();
  ASSERT_TRUE(config.has_value());
  // The 136 bytes read back equal the start of the keyboard's config state.
  EXPECT_TRUE(std::equal(config->begin(), config->end(), kb->State().config.begin()));
  std::array<std::uint8_t, 136> changed = *config;
  changed[4] = 7;
  EXPECT_EQ(drv.WriteConfig(changed), 1);
  EXPECT_EQ(kb->State().config[4], 7);

  std::vector<std::uint8_t> colours(1003, 0x5C);
  EXPECT_EQ(drv.SetEffectColors(colours), 1);
  EXPECT_EQ(kb->State().effect_colours, colours);
  std::vector<std::uint8_t> page(1024, 0);
  page[1] = 0x3A;  // the first macro: repeat count 0x3A, one key
  page[2] = 0x05;
  page[3] = 0x04;
  // Macro address 0xD0 lands in macro page 1 of the keyboard.
  EXPECT_EQ(drv.SetMacroData(0xD0, page), 1);
  EXPECT_EQ(kb->State().macro_pages[1][1], 0x3A);
  std::vector<std::uint8_t> leds(792, 0x11);
  EXPECT_EQ(drv.SetLedMatrix(0x20, leds), 1);
  EXPECT_EQ(kb->State().led_matrices.count(0x20), 1u);

  // Switch keys: A at 5, B at 9.
  const keyboard::SwitchKeys keys{{0x41, 0x42, 0}, {5, 9, 0}};
  // Letters map to HID codes from 0x04, so 0x41 becomes 0x04 and 0x42 becomes 0x05.
  auto vk_to_hid = [](std::uint8_t vk) -> std::uint8_t { return vk - 0x41 + 0x04; };
  // Switching to the mouse writes entries that keep the VK code in their low byte (0x41, 0x42).
  // Switching back writes the plain HID codes from vk_to_hid. matrix_writes is 2, one write per
  // UpdateMatrix call rather than one per key.
  EXPECT_EQ(drv.UpdateMatrix(true, keys, vk_to_hid), 1);
  EXPECT_EQ(kb->State().MatrixCode(5), 0x04003041u);
  EXPECT_EQ(kb->State().MatrixCode(9), 0x04003042u);
  EXPECT_EQ(drv.UpdateMatrix(false, keys, vk_to_hid), 1);
  EXPECT_EQ(kb->State().MatrixCode(5), 0x04u);
  EXPECT_EQ(kb->State().MatrixCode(9), 0x05u);
  EXPECT_EQ(kb->State().matrix_writes, 2);

  kb->Unplug();
  // On an unplugged keyboard, UpdateMatrix returns 0 and logs that its read step failed.
  EXPECT_EQ(drv.UpdateMatrix(true, keys, vk_to_hid), 0);
  EXPECT_TRUE(log.Contains("UpdateMatrix GetCommand Err."));
}

TEST(VirtualKeyboardTest, OlmUpdateMatrix) {
  VirtualHidAccess access;
  VirtualOlmConfig config;
  config.product_id = 0x002A;
  auto kb = VirtualOlmKeyboard::Create(config);
  access.Add(kb);
  TestPacer pacer;
  CDrvOlm drv(access, pacer, {0x258A, 0x002A});
  ASSERT_EQ(drv.FindDev(), Discovery::kFound);
  auto vk_to_hid = [](std::uint8_t vk) -> std::uint8_t { return vk - 0x41 + 0x04; };
  // The shared helper runs UpdateMatrix in both directions with the common switch keys and checks
  // the keyboard's matrix and the pacer.
  test::ExpectOlmSwitchKeysMoved(
      [&](bool to_mouse) { return drv.UpdateMatrix(to_mouse, test::kOlmSwitchKeys, vk_to_hid); }, *kb, pacer);
}

TEST(VirtualPadTest, FindReadWrite) {
  VirtualHidAccess access;
  VirtualPadConfig config;
  config.product_id = 0x0030;
  // Byte 3 is given a distinct value, so Discovered() can be shown to hold the pad's own page.
  config.general[3] = 0x42;
  auto pad = VirtualPad::Create(config);
  access.Add(pad);
  TestPacer pacer;
  CDrvPad drv(access, pacer, {0x258A, 0x0030});
  ASSERT_EQ(drv.FindDev(), Discovery::kFound);
  ASSERT_TRUE(drv.Discovered().has_value());
  EXPECT_EQ((*drv.Discovered())[3], 0x42);
  pad::General general = *drv.Discovered();
  general[2] = 5;
  // The whole page is sent back with only byte 2 changed, and the pad's state follows.
  EXPECT_EQ(drv.PadSendData(general), 1);
  EXPECT_EQ(pad->State().general[2], 5);

  pad->StopAnswering();
  // When the pad stops answering, discovery reports kNotFound and leaves no handle open.
  EXPECT_EQ(drv.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(pad->OpenHandleCount(), 0);
}

}  // namespace
}  // namespace nimbrel
