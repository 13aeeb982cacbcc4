// The drivers against the virtual devices: both sides were written from the
// same byte tables, so every operation must land in the device's memory and
// every read must return what the device holds.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "devices/hid/drv_olm.h"
#include "devices/hid/drv_pad.h"
#include "devices/hid/drv_tarn.h"
#include "devices/hid/drv_vesk.h"
#include "devices/hid/hid_trace.h"
#include "devices/virtual/virtual_demo_set.h"
#include "support/test_pacer.h"
#include "support/test_support.h"
#include "virtual/demo_mouse_driver.h"

namespace nimbrel {
namespace {

// Each test gets a fresh virtual demo set whose switch keyboard is a Tarn with the keyboard's
// product id, plus the prompts, sensors and state of the demo mouse parts.
class DriverContractTest : public ::testing::Test, protected test::DemoMouseParts {
 protected:
  DriverContractTest() : set(MakeVirtualDemoSet(Ids())) {}
  static VirtualDemoIds Ids() {
    VirtualDemoIds ids;
    ids.switch_keyboard = VirtualKeyboardFamily::kTarn;
    ids.switch_product_id = ids.keyboard_product_id;
    return ids;
  }
  // Each call builds a new driver over the set's access and the test pacer. Discovery writes into
  // the shared state member.
  std::unique_ptr<CDrvVesk> Mouse() { return MakeMouse(*set.access, pacer, *set.mouse); }

  VirtualDemoSet set;
  TestPacer pacer;
};

TEST_F(DriverContractTest, MouseDiscoveryReadsTheDeviceState) {
  auto drv = Mouse();
  // Discovery reads the current mode and, for each of the three modes, its DPI level and lift-off
  // level into state.
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  EXPECT_EQ(state.nCurMode, 1);
  // Demo levels: mode 1 level 1, mode 2 level 0, mode 3 level 3; lift-off
  // values 0, 2, 0 are levels 0, 1, 0 of the default LODVal.
  EXPECT_EQ(state.g_nCurDpiLevel, (std::array<int, 3>{1, 0, 3}));
  EXPECT_EQ(state.g_nCurLODLevel, (std::array<int, 3>{0, 1, 0}));
  // Discovery opens three handles. A second FindDev keeps the count at three, and ClearHandle
  // closes them all.
  EXPECT_EQ(set.mouse->OpenHandleCount(), 3);
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  EXPECT_EQ(set.mouse->OpenHandleCount(), 3);  // one set of handles only
  drv->ClearHandle();
  EXPECT_EQ(set.mouse->OpenHandleCount(), 0);
}

TEST_F(DriverContractTest, MouseWritesLandInTheDevice) {
  auto drv = Mouse();
  ASSERT_EQ(drv->FindDev(), Discovery::kFound);
  // Page 2 from the driver is checked against general[1] in the device, as SetMatrix(3) is later
  // checked in matrix[2].
  auto page = drv->ReadGeneral(2);
  ASSERT_TRUE(page);
  EXPECT_EQ((*page)[3], set.mouse->State().general[1][3]);
  (*page)[2] = 0x02;  // 250 Hz
  // Only the first 140 bytes of the page are written back.
  EXPECT_EQ(drv->WriteGeneral(2, std::span(page->data(), 140)), 1);

  std::vector<std::uint8_t> codes(80, 0);
  codes[0] = 0x61;  // a gun key with gun number 1
  EXPECT_EQ(drv->SetMatrix(3, codes), 1);
  std::vector<std::uint8_t> macro(510, 0);
  macro[1] = 1;
  macro[2] = 0x50;  // key A pressed, 10 ms
  macro[3] = 10;
  macro[4] = 0x04;
  EXPECT_EQ(drv->SetMacro(2, macro), 1);
  // Macro 0 returns 0 and stores nothing, so the device ends with one macro, at 2.
  EXPECT_EQ(drv->SetMacro(0, macro), 0);
  EXPECT_EQ(drv->SetDebounce(8), 1);
  EXPECT_EQ(drv->SetLOD2(2, 0), 1);
  std::vector<std::uint32_t> guns(21, 0);
  guns[0] = 0x0000FF;  // red
  EXPECT_EQ(drv->SetGunData(guns, 0x05), 1);
  // SetMode(2) reads back as mode 3, both through GetMode and in the device state.
  EXPECT_EQ(drv->SetMode(2), 1);
  EXPECT_EQ(drv->GetMode(), 3);

  // The state is copied once after all writes, and each write is checked in that copy.
  const auto s = set.mouse->State();
  EXPECT_EQ(s.general[1][2], 0x02);
  EXPECT_EQ(s.matrix[2][0], 0x61u);
  EXPECT_EQ(s.macros.size(), 1u);
  EXPECT_EQ(s.macros.at(2)[1], 1);
  EXPECT_EQ(s.debounce, 8);
  EXPECT_EQ(s.lift_off[0], 2);
  ASSERT_TRUE(s.gun_data);
  EXPECT_EQ((*s.gun_data)[0], 0xFF);
  // The byte given to SetGunData lands at offset 36.
  EXPECT_EQ((*s.gun_data)[36], 0x05);
  EXPECT_EQ(s.mode, 3);
  // Nothing the device refused.
  for (const auto& t : set.mouse->Transfers()) EXPECT_TRUE(t.ok);
}

// After discovery the mouse stops answering. GetMode then returns 0xFF after three failed GETs
// with 200 ms waits between them. Leaving the block closes the three handles, and the trace's last
// ten lines show all of it.
TEST_F(DriverContractTest, TraceOfAModeQuery) {
  test::TempDir dir;
  {
    // The trace is written while the traced access and pacer live. It is read only after the
    // block, so the closes are in it.
    auto trace = TransferTrace::Create(dir / "t");
    ASSERT_TRUE(trace);
    TracingHidAccess traced(*set.access, trace);
    TracingPacer traced_pacer(pacer, trace);
    MouseDrvConfig config;
    config.usb = {0x258A, 0x1007};
    CDrvVesk drv(traced, traced_pacer, prompts, config, sensors, state);
    ASSERT_EQ(drv.FindDev(), Discovery::kFound);
    // The mouse stops answering only after discovery, so the mode query alone fails.
    set.mouse->StopAnswering();
    EXPECT_EQ(drv.GetMode(), 0xFF);
  }
  std::ifstream in(dir / "t");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 10u);
  // Only the last ten lines are compared, so the discovery traffic before them is free. The first
  // line must still open the command collection.
  const std::vector<std::string> tail(lines.end() - 10, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SET 258a:1007 050200000000", "WAIT 20",
                                            "FAIL GET 258a:1007 050000000000", "WAIT 200",
                                            "FAIL GET 258a:1007 050000000000", "WAIT 200",
                                            "FAIL GET 258a:1007 050000000000", "CLOSE 258a:1007 cmd",
                                            "CLOSE 258a:1007 data", "CLOSE 258a:1007 notify"}));
  EXPECT_EQ(lines.front(), "OPEN 258a:1007 cmd ok");
}

// The demo sensors have no configuration for the sensor at index 15, so discovery refuses the
// mouse and leaves no handle open.
TEST_F(DriverContractTest, MouseReportingAnotherSensorIsRefused) {
  set.mouse->SetSensorIndex(15);
  auto drv = Mouse();
  EXPECT_EQ(drv->FindDev(), Discovery::kRefused);
  EXPECT_EQ(set.mouse->OpenHandleCount(), 0);
}

TEST_F(DriverContractTest, TarnOperationsAndSwitchKeys) {
  CDrvTarn drv(*set.access, pacer, {set.tarn->vendor_id(), set.tarn->product_id()});
  ASSERT_EQ(drv.FindDev(), Discovery::kFound);
  // Clearing after discovery makes transfers[0] the first command of ReadConfig.
  set.tarn->ClearTransfers();
  auto config = drv.ReadConfig();
  ASSERT_TRUE(config);
  // The command has six bytes after its id (the 7-byte form, which the
  // keyboard takes); to a collection that declares a 6-byte report the
  // driver sends it without the sixth command byte, which every known
  // command has as 0.
  const auto transfers = set.tarn->Transfers();
  ASSERT_FALSE(transfers.empty());
  EXPECT_EQ(transfers[0].collection, set.tarn->command_collection());
  EXPECT_EQ(transfers[0].bytes, (std::vector<std::uint8_t>{5, 0x83, 0, 0, 0, 0}));
  EXPECT_TRUE(transfers[0].ok);
  EXPECT_EQ((*config)[62], 0x5A);
  (*config)[0] = 0x07;
  EXPECT_EQ(drv.WriteConfig(*config), 1);
  std::vector<std::uint8_t> page(1024, 0);
  page[7 * 128 + 1] = 0x11;  // the last macro of the page: repeat count 0x11
  page[7 * 128 + 2] = 0x05;
  page[7 * 128 + 3] = 0x04;
  // Macro data sent with 0xD4 is checked as one write to macro page 2, with its content.
  EXPECT_EQ(drv.SetMacroData(0xD4, page), 1);
  EXPECT_EQ(drv.SetEffectColors(std::vector<std::uint8_t>(1003, 0x22)), 1);
  EXPECT_EQ(drv.SetLedMatrix(0x30, std::vector<std::uint8_t>(792, 0x33)), 1);

  keyboard::SwitchKeys keys;
  keys.vk = {0x70, 0x71, 0};
  keys.matrix = {5, 6, 0};
  // The lambda maps 0x70 to 0x3A and 0x71 to 0x3B. The third entry is 0 in both arrays.
  EXPECT_EQ(drv.UpdateMatrix(true, keys, [](std::uint8_t vk) -> std::uint8_t { return vk - 0x70 + 0x3A; }), 1);

  const auto s = set.tarn->State();
  EXPECT_EQ(s.config[0], 0x07);
  EXPECT_EQ(s.macro_page_writes[2], 1);
  EXPECT_EQ(s.macro_pages[2][7 * 128 + 1], 0x11);
  ASSERT_TRUE(s.effect_colours);
  EXPECT_EQ(s.effect_colours->at(1002), 0x22);
  EXPECT_EQ(s.led_matrices.at(0x30)[0], 0x33);
  // Matrix positions 5 and 6 hold codes whose low byte is the vk given for them.
  EXPECT_EQ(s.MatrixCode(5), 0x04003070u);
  EXPECT_EQ(s.MatrixCode(6), 0x04003071u);
  for (const auto& t : set.tarn->Transfers()) EXPECT_TRUE(t.ok);
}

// With the command collection hidden, discovery fails and leaves no handle open. Once it is shown
// again, the same driver object finds the device.
TEST_F(DriverContractTest, TarnWithoutItsCommandCollectionIsNotFound) {
  set.tarn->SetCollectionHidden(set.tarn->command_collection(), true);
  CDrvTarn drv(*set.access, pacer, {set.tarn->vendor_id(), set.tarn->product_id()});
  EXPECT_EQ(drv.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(set.tarn->OpenHandleCount(), 0);
  set.tarn->SetCollectionHidden(set.tarn->command_collection(), false);
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
}

TEST_F(DriverContractTest, OlmAndPad) {
  VirtualOlmConfig olm_config;
  olm_config.product_id = 0x0777;
  auto olm = VirtualOlmKeyboard::Create(olm_config);
  // The Olm keyboard is added to the set's access with its own product id, which is all its driver
  // needs to find it.
  set.access->Add(olm);
  CDrvOlm drv(*set.access, pacer, {0x258A, 0x0777});
  ASSERT_EQ(drv.FindDev(), Discovery::kFound);
  keyboard::SwitchKeys keys;
  keys.vk = {0x70, 0, 0};
  keys.matrix = {2, 0, 0};
  EXPECT_EQ(drv.UpdateMatrix(true, keys, [](std::uint8_t) -> std::uint8_t { return 0x3A; }), 1);
  // One switch key, vk 0x70 at matrix 2. The stored code is checked whole.
  EXPECT_EQ(olm->State().matrix[2], 0x70300001u);

  CDrvPad pad(*set.access, pacer, {set.pad->vendor_id(), set.pad->product_id()});
  ASSERT_EQ(pad.FindDev(), Discovery::kFound);
  auto general = pad.PadGetData();
  ASSERT_TRUE(general);
  // PadGetData returns the device's general bytes unchanged, and PadSendData writes the changed
  // copy back.
  EXPECT_EQ(*general, set.pad->State().general);
  (*general)[2] = 5;
  EXPECT_EQ(pad.PadSendData(*general), 1);
  EXPECT_EQ(set.pad->State().general[2], 5);

  // A pad that opens but does not answer is not found and is closed again.
  set.pad->StopAnswering();
  EXPECT_EQ(pad.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(set.pad->OpenHandleCount(), 0);
}

}  // namespace
}  // namespace nimbrel
