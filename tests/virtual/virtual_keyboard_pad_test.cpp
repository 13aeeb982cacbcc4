// The exchanges of both keyboard families and the pad, written by hand from
// the byte tables of their protocols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_olm_keyboard.h"
#include "devices/virtual/virtual_pad.h"
#include "devices/virtual/virtual_tarn_keyboard.h"
#include "virtual/virtual_test_util.h"

namespace nimbrel {
namespace {

using test::Get;
using test::Report;

// Tests the virtual Tarn keyboard, Olm keyboard and pad by sending hand-built feature reports
// through VirtualHidAccess and checking both the answered bytes and the state each device records.
// For the Tarn keyboard, a command on the 6-byte collection chooses what the next GET on the
// 1032-byte data collection answers. Data SETs carry a block byte at byte 1, header bytes after
// it, and a payload from byte 8 or a given offset. Refusals are told apart by errno: EINVAL for a
// report the collection cannot take by its length or id, and EPIPE for content the firmware
// refuses, which leaves the state unchanged.
class VirtualTarnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyboard = VirtualTarnKeyboard::Create();
    access.Add(keyboard);
    // Both handles open the same vendor and product and are told apart only by feature length: 6
    // bytes for commands, 1032 for data blocks.
    cmd = test::OpenVendor(access, 0x258A, 0x0016, test::FeatureLength(6));
    data = test::OpenVendor(access, 0x258A, 0x0016, test::FeatureLength(1032));
    ASSERT_TRUE(cmd && data);
  }
  // The host sends the command as 7 bytes: id 5 and six command bytes.
  bool Command(std::initializer_list<std::uint8_t> c) {
    auto report = Report(7, {5});
    // The list may hold at most six bytes, since the report has seven and byte 0 is the id.
    std::copy(c.begin(), c.end(), report.begin() + 1);
    return cmd->SetFeature(report);
  }
  // Puts id 6 at byte 0, the header from byte 1, and the payload from byte `at`; the payload must
  // fit in 1032 - at bytes, for example 1003 colours at 29 end exactly at 1032.
  static std::vector<std::uint8_t> Block(std::initializer_list<std::uint8_t> header,
                                         const std::vector<std::uint8_t>& payload, int at = 8) {
    auto report = Report(1032, {6});
    std::copy(header.begin(), header.end(), report.begin() + 1);
    std::copy(payload.begin(), payload.end(), report.begin() + at);
    return report;
  }

  VirtualHidAccess access;
  std::shared_ptr<VirtualTarnKeyboard> keyboard;
  std::unique_ptr<HidDevice> cmd, data;
};

TEST_F(VirtualTarnTest, ConfigurationBlockReadAndWritten) {
  // Command 0x83 selects the configuration block, and the data answer echoes 0x83 at byte 1.
  ASSERT_TRUE(Command({0x83, 0, 0, 0, 0, 0}));
  bool ok = false;
  auto report = Get(*data, 1032, 6, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(report[1], 0x83);
  EXPECT_EQ(report[8], 0x01);        // configuration byte
  // Payload bytes 62 and 63 are markers; a configuration write without them is refused in
  // MalformedReportsAreRefused.
  EXPECT_EQ(report[8 + 62], 0x5A);
  EXPECT_EQ(report[8 + 63], 0xA5);
  // Byte 144 is zero, so the configuration payload spans bytes 8..143, which is 136 bytes.
  EXPECT_EQ(report[144], 0);

  std::vector<std::uint8_t> block(report.begin() + 8, report.begin() + 144);
  block[13] = block[14] = 0;
  block[20] = 0x37;
  // The header is only the block byte; a configuration block with further header bytes is refused
  // with EPIPE.
  ASSERT_TRUE(data->SetFeature(Block({0x03}, block)));
  EXPECT_EQ(keyboard->State().config[20], 0x37);
  EXPECT_EQ(keyboard->State().config_writes, 1);
}

TEST_F(VirtualTarnTest, SixByteCommandReportIsTakenToo) {
  // The 6-byte form is accepted as well as the 7-byte one, and `pending` records its command byte.
  ASSERT_TRUE(cmd->SetFeature(Report(6, {5, 0x84, 0xC8})));
  EXPECT_EQ(keyboard->State().pending, 0x84);
}

TEST_F(VirtualTarnTest, KeyMatrixMostSignificantByteFirst) {
  // The matrix read needs 0xC8 after 0x84; without it the command is refused with EPIPE.
  ASSERT_TRUE(Command({0x84, 0xC8, 0, 0, 0, 0}));
  auto report = Get(*data, 1032, 6);
  EXPECT_EQ(report[1], 0x84);
  EXPECT_EQ(report[2], 0xC8);
  // Each entry is 4 bytes, most significant first, so entry 0's usage 4 sits at payload byte 3.
  EXPECT_EQ(report[8 + 3], 4);  // entry 0: usage 4 in the lowest byte, sent last

  std::vector<std::uint8_t> matrix(report.begin() + 8, report.end());
  // Entry 7 starts at payload offset 28; 0x04003000 + 0x71 = 0x04003071 goes out as 04 00 30 71.
  matrix[4 * 7 + 0] = 0x04;  // entry 7 = 0x04003000 + 0x71
  matrix[4 * 7 + 1] = 0x00;
  matrix[4 * 7 + 2] = 0x30;
  matrix[4 * 7 + 3] = 0x71;
  // Without the last two header bytes, the same block is refused as "matrix block without length
  // byte".
  ASSERT_TRUE(data->SetFeature(Block({0x04, 0xC8, 0x00, 0x40}, matrix)));
  const auto state = keyboard->State();
  EXPECT_EQ(state.MatrixCode(7), 0x04003071u);
  EXPECT_EQ(state.MatrixCode(0), 4u);
  EXPECT_EQ(state.matrix_writes, 1);
}

TEST_F(VirtualTarnTest, MacroPagesEffectColoursAndLedMatrices) {
  std::vector<std::uint8_t> page(1024, 0);
  page[0] = 0x00;
  page[1] = 0x01;  // repeat count 1
  // Address 0xD0 is counted as the second macro page (index 1), while 0xCE is not a page address
  // at all.
  ASSERT_TRUE(data->SetFeature(Block({0x05, 0xD0, 0x00, 0x40}, page)));
  EXPECT_EQ(keyboard->State().macro_page_writes, (std::array<int, 4>{0, 1, 0, 0}));
  EXPECT_EQ(keyboard->State().macro_pages[1][1], 0x01);
  EXPECT_FALSE(data->SetFeature(Block({0x05, 0xCE, 0x00, 0x40}, page)));  // not a page address

  std::vector<std::uint8_t> colours(1003, 0);
  colours[0] = 0xFF;
  colours[1002] = 0x12;
  ASSERT_TRUE(data->SetFeature(Block({0x08, 0xA8, 0x00, 0x40}, colours, 29)));
  ASSERT_TRUE(keyboard->State().effect_colours);
  EXPECT_EQ(keyboard->State().effect_colours->size(), 1003u);
  EXPECT_EQ(keyboard->State().effect_colours->front(), 0xFF);
  EXPECT_EQ(keyboard->State().effect_colours->back(), 0x12);
  // With offset 28, colours[0] = 0xFF lands in byte 28, which must be zero, so the write is
  // refused.
  EXPECT_FALSE(data->SetFeature(Block({0x08, 0xA8, 0x00, 0x40}, colours, 28)));  // bytes 8..28 must be 0

  std::vector<std::uint8_t> leds(792, 0);
  leds[0] = 0x10;
  leds[791] = 0x20;
  // The 792 LED bytes end at byte 799 and are kept under the address 0x24 taken from the header.
  ASSERT_TRUE(data->SetFeature(Block({0x09, 0x24, 0x00, 0x40}, leds)));
  const auto state = keyboard->State();
  ASSERT_EQ(state.led_matrices.count(0x24), 1u);
  EXPECT_EQ(state.led_matrices.at(0x24)[0], 0x10);
  EXPECT_EQ(state.led_matrices.at(0x24)[791], 0x20);
}

TEST_F(VirtualTarnTest, MalformedReportsAreRefused) {
  struct Case {
    const char* what;
    HidDevice* device;
    std::vector<std::uint8_t> report;
    int error;
  };
  const Case cases[] = {
      {"unknown command", cmd.get(), Report(7, {5, 0x85}), EPIPE},
      {"matrix read without C8", cmd.get(), Report(7, {5, 0x84}), EPIPE},
      {"command of 8 bytes", cmd.get(), Report(8, {5, 0x83}), EINVAL},
      {"matrix block without length byte", data.get(), Block({0x04, 0xC8}, {}), EPIPE},
      {"configuration with header bytes", data.get(), Block({0x03, 0x01}, {}), EPIPE},
      {"unknown block", data.get(), Block({0x07}, {}), EPIPE},
      // The seventh byte of the command form is the sixth command byte.
      {"sixth command byte not zero", cmd.get(), Report(7, {5, 0x83, 0, 0, 0, 0, 1}), EPIPE},
      // Content the firmware judges.
      {"configuration without its markers", data.get(), Block({0x03}, {}), EPIPE},
      {"macro with repeat count 0", data.get(), Block({0x05, 0xCC, 0x00, 0x40}, {0, 0, 0x05, 0x04}), EPIPE},
      {"macro into its last two bytes", data.get(), Block({0x05, 0xCC, 0x00, 0x40}, [] {
         // Sets a repeat count 128 bytes in, at the same place as page[1] above, and a usage at
         // byte 255, the last byte of that 128-byte part.
         std::vector<std::uint8_t> page(1024, 0);
         page[128 + 1] = 1;
         page[128 + 127] = 0x04;
         return page;
       }()), EPIPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.device->SetFeature(c.report));
    // LastError is read right after each failed SET, so it reflects that case alone.
    EXPECT_EQ(c.device->LastError(), c.error);
  }
  const VirtualTarnState state = keyboard->State();
  EXPECT_EQ(state.config_writes + state.matrix_writes, 0);
  EXPECT_EQ(state.macro_page_writes, (std::array<int, 4>{0, 0, 0, 0}));
  // The 0x83 case with a nonzero sixth byte was refused, so it must not have become the pending
  // command.
  EXPECT_NE(state.pending, 0x83);
}

// The Olm keyboard has one 505-byte collection with id 9, read and written with no select command;
// entries are 4 bytes, lowest first, from byte 1.
TEST(VirtualOlm, MatrixBothWaysLittleEndian) {
  VirtualHidAccess access;
  auto keyboard = VirtualOlmKeyboard::Create();
  access.Add(keyboard);
  auto matrix = test::OpenVendor(access, 0x258A, 0x002A, test::FeatureLength(505));
  ASSERT_TRUE(matrix);
  bool ok = false;
  auto report = Get(*matrix, 505, 9, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(report[1 + 2], 4);  // entry 0: usage 4 in byte 2
  EXPECT_EQ(report[1 + 4 + 2], 5);

  // Entry 3 = (0x71 << 24) + 0x00300001, the switch code of key 0x71.
  report[1 + 12] = 0x01;
  report[1 + 13] = 0x00;
  report[1 + 14] = 0x30;
  report[1 + 15] = 0x71;
  // The report just read is written back with its own id 9.
  ASSERT_TRUE(matrix->SetFeature(report));
  EXPECT_EQ(keyboard->State().matrix[3], 0x71300001u);
  EXPECT_EQ(keyboard->State().matrix_writes, 1);

  report[0] = 8;
  // The same bytes under id 8 do not match the collection and fail with EINVAL.
  EXPECT_FALSE(matrix->SetFeature(report));
  EXPECT_EQ(matrix->LastError(), EINVAL);
}

TEST(VirtualPad, GeneralDataBothWays) {
  VirtualHidAccess access;
  auto pad = VirtualPad::Create();
  access.Add(pad);
  auto general = test::OpenVendor(access, 0x258A, 0x0050, test::FeatureLength(27));
  ASSERT_TRUE(general);
  bool ok = false;
  auto report = Get(*general, 27, 0x30, &ok);
  ASSERT_TRUE(ok);
  // The default pad state as read: device bytes 01 02, then effect 1, speed byte 0x42, and so on.
  EXPECT_EQ(report, Report(27, {0x30, 0x01, 0x02, 0x01, 0x42, 0x00, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF}));

  report[3] = 0;     // effect 10 goes as hardware effect 0
  report[4] = 0x43;  // speed 3, brightness code 4
  ASSERT_TRUE(general->SetFeature(report));
  EXPECT_EQ(pad->State().general[2], 0);
  EXPECT_EQ(pad->State().general[3], 0x43);
  EXPECT_EQ(pad->State().general_writes, 1);
  // A report one byte short of 27 is refused.
  EXPECT_FALSE(general->SetFeature(Report(26, {0x30})));
}

// The pad judges the option byte against the effect it belongs to, the
// effect number and the brightness code; what it refuses leaves it as it was.
TEST(VirtualPad, GeneralDataThePadCannotTakeIsRefused) {
  VirtualHidAccess access;
  auto pad = VirtualPad::Create();
  access.Add(pad);
  auto general = test::OpenVendor(access, 0x258A, 0x0050, test::FeatureLength(27));
  ASSERT_TRUE(general);
  // Bytes 1..26: device bytes 01 02, effect, speed | brightness << 4, option,
  // colours.
  const auto report = [](std::uint8_t effect, std::uint8_t speed, std::uint8_t option,
                         std::initializer_list<std::uint8_t> colours) {
    // Byte 4 puts the brightness code in its high nibble, so 0x42 means brightness 4 and speed 2;
    // colours start at byte 6.
    auto r = Report(27, {0x30, 0x01, 0x02, effect, speed, option});
    std::copy(colours.begin(), colours.end(), r.begin() + 6);
    return r;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> report;
    bool taken;
  };
  const Case cases[] = {
      {"effect 11", report(11, 0x42, 0, {}), false},
      {"brightness code 0", report(1, 0x02, 0, {}), false},
      {"brightness code 5", report(1, 0x52, 0, {}), false},
      {"effect 1, direction", report(1, 0x42, 0x80, {}), true},
      {"effect 3, another option", report(3, 0x42, 0x40, {}), false},
      {"effect 4, two colours", report(4, 0x42, 2, {1, 2, 3, 4, 5, 6}), true},
      {"effect 4, a colour past the count", report(4, 0x42, 2, {1, 2, 3, 4, 5, 6, 7}), false},
      {"effect 4, eight colours", report(4, 0x42, 8, {}), false},
      {"effect 2, an option", report(2, 0x42, 1, {}), false},
      {"effect 0", report(0, 0x12, 0, {9, 9, 9}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshot is taken before each case, so a refused case is compared with whatever the
    // previous accepted case left.
    const VirtualPadState before = pad->State();
    EXPECT_EQ(general->SetFeature(c.report), c.taken);
    if (c.taken) {
      // An accepted report is stored whole: bytes 1..26, colours included, without the id.
      EXPECT_TRUE(std::equal(c.report.begin() + 1, c.report.end(), pad->State().general.begin()));
    } else {
      EXPECT_EQ(general->LastError(), EPIPE);
      EXPECT_EQ(pad->State().general, before.general);
    }
  }
}

}  // namespace
}  // namespace nimbrel
