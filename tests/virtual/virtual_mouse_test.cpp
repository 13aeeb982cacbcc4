// The mouse's exchanges, written by hand from the byte tables of the
// protocol: command answers, general-data pages, key matrices, macro buffers,
// debounce, lift-off and gun data, and the refusals of malformed reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>

#include "devices/virtual/virtual_hid_access.h"
#include "devices/virtual/virtual_mouse.h"
#include "support/test_support.h"
#include "virtual/virtual_test_util.h"

namespace nimbrel {
namespace {

using test::Get;
using test::Report;

class VirtualMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VirtualMouseConfig config;
    config.sensor_index = 6;
    config.mode = 2;
    config.modes[0].current_level = 2;  // third enabled level: position 3
    config.modes[1].disabled_mask = 0xC1;  // level 0 off too
    config.modes[1].current_level = 2;     // position 2
    config.modes[2].lift_off = 3;
    mouse = VirtualMouse::Create(config);
    access.Add(mouse);
    cmd = test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(6));
    data = test::OpenVendor(access, 0x258A, 0x1007, test::FeatureLength(520));
    ASSERT_TRUE(cmd && data);
  }

  bool Command(std::initializer_list<std::uint8_t> c) {
    auto report = Report(6, {5});
    std::copy(c.begin(), c.end(), report.begin() + 1);
    return cmd->SetFeature(report);
  }
  std::vector<std::uint8_t> Answer() { return Get(*cmd, 6, 5); }
  // A data report: block, the fixed value, and the payload from byte 8.
  static std::vector<std::uint8_t> Block(std::uint8_t block, std::uint16_t fixed,
                                         const std::vector<std::uint8_t>& payload) {
    auto report = Report(520, {4, block, static_cast<std::uint8_t>(fixed >> 8), static_cast<std::uint8_t>(fixed)});
    std::copy(payload.begin(), payload.end(), report.begin() + 8);
    return report;
  }

  // 140 bytes of general data the mouse takes: 500 Hz, levels 0..5 of the
  // 0x3360 table enabled with the second current, 0x55 from byte 11 on.
  static std::vector<std::uint8_t> SoundGeneral() {
    std::vector<std::uint8_t> g(140, 0x55);
    const std::uint8_t head[] = {0x64, 6, 0x03, 0x26, 0xC0, 3, 5, 6, 12, 15, 17};
    std::copy(std::begin(head), std::end(head), g.begin());
    return g;
  }
  // A matrix for mode m whose first keys carry the gun numbers given.
  void GunKeys(int m, std::initializer_list<int> guns) {
    mouse->Edit([&](VirtualMouseState& s) {
      int k = 0;
      for (const int g : guns) s.matrix[m][k++] = 0x60u | static_cast<std::uint32_t>(g);
    });
  }

  VirtualHidAccess access;
  std::shared_ptr<VirtualMouse> mouse;
  std::unique_ptr<HidDevice> cmd, data;
};

TEST_F(VirtualMouseTest, CollectionsAreTheOnesTheDriversLookFor) {
  EXPECT_EQ(cmd->Info().feature_length, 6);
  EXPECT_EQ(data->Info().feature_length, 520);
  auto notify = test::OpenVendor(access, 0x258A, 0x1007, test::InputLength(8));
  ASSERT_TRUE(notify);
  EXPECT_EQ(notify->Info().usage_page, 0xFF00);
  EXPECT_EQ(notify->Info().collection_index, mouse->notify_collection());
  EXPECT_EQ(cmd->ProductString(), "Gaming Mouse");
  // Every vendor collection of the mouse is on one node, as on Linux.
  EXPECT_EQ(cmd->Info().node, data->Info().node);
}

TEST_F(VirtualMouseTest, ModeQueryAndSwitch) {
  ASSERT_TRUE(Command({0x02, 0, 0, 0, 0}));
  EXPECT_EQ(Answer(), (std::vector<std::uint8_t>{5, 0x02, 2, 0, 0, 0}));

  ASSERT_TRUE(Command({0x02, 3, 0, 0, 0}));  // SetMode(2): mode number 3
  EXPECT_EQ(mouse->State().mode, 3);
  ASSERT_TRUE(Command({0x02, 0, 0, 0, 0}));
  EXPECT_EQ(Answer()[2], 3);

  EXPECT_FALSE(Command({0x02, 4, 0, 0, 0}));  // there is no mode 4
  EXPECT_EQ(cmd->LastError(), EPIPE);
  EXPECT_EQ(mouse->State().mode, 3);
}

TEST_F(VirtualMouseTest, GeneralPagesReadAfterTheirSelectCommand) {
  struct Case {
    std::uint8_t select;
    int page;
    std::uint8_t levels;  // byte 3: enabled count | position << 4
    std::uint8_t disabled;
    std::uint8_t lift_off;
  };
  for (const Case& c : {Case{0x11, 1, 0x36, 0xC0, 0}, Case{0x21, 2, 0x25, 0xC1, 0}, Case{0x31, 3, 0x26, 0xC0, 3}}) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(Command({c.select, 0, 0, 0, 0}));
    bool ok = false;
    const auto report = Get(*data, 520, 4, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(report[0], 4);
    EXPECT_EQ(report[1], c.select);
    EXPECT_EQ(report[8 + 0], 0x64);
    EXPECT_EQ(report[8 + 1], 6);  // sensor index
    EXPECT_EQ(report[8 + 2], 4);  // 1000 Hz
    EXPECT_EQ(report[8 + 3], c.levels);
    EXPECT_EQ(report[8 + 4], c.disabled);
    EXPECT_EQ(report[8 + 5], 3);  // DPI code of level 0
    EXPECT_EQ(report[8 + 121], c.lift_off);
    const auto page = mouse->State().general[c.page - 1];
    EXPECT_TRUE(std::equal(page.begin(), page.end(), report.begin() + 8));
    EXPECT_EQ(report[508], 0);
  }
  EXPECT_FALSE(Command({0x41, 0, 0, 0, 0}));  // no page 4
}

TEST_F(VirtualMouseTest, GeneralWriteStoresTheFirst140BytesAndKeepsTheSensor) {
  std::vector<std::uint8_t> payload = SoundGeneral();
  payload[1] = 0x03;  // another sensor index: the device keeps its own
  ASSERT_TRUE(data->SetFeature(Block(0x21, 0x007B, payload)));
  const auto page = mouse->State().general[1];
  EXPECT_EQ(page[0], 0x64);
  EXPECT_EQ(page[1], 6);
  EXPECT_EQ(page[2], 0x03);
  EXPECT_EQ(page[139], 0x55);
  EXPECT_EQ(page[140], 0);  // beyond the write: as before
  EXPECT_EQ(mouse->State().general_writes, (std::array<int, 3>{0, 1, 0}));
  EXPECT_EQ(mouse->State().general[0][2], 4);  // other pages untouched
}

TEST_F(VirtualMouseTest, KeyMatricesAreLittleEndianCodesPerMode) {
  std::vector<std::uint8_t> payload(80, 0);
  for (int k = 0; k < 20; ++k) {
    payload[4 * k] = 0x50;
    payload[4 * k + 1] = 0x01;  // 0x00000150: key disabled
  }
  payload[0] = 0x01;  // key 0: 0x00F00001
  payload[1] = 0x00;
  payload[2] = 0xF0;
  ASSERT_TRUE(data->SetFeature(Block(0x22, 0x0050, payload)));
  const auto state = mouse->State();
  EXPECT_EQ(state.matrix[1][0], 0x00F00001u);
  EXPECT_EQ(state.matrix[1][19], 0x00000150u);
  EXPECT_EQ(state.matrix_writes, (std::array<int, 3>{0, 1, 0}));
}

TEST_F(VirtualMouseTest, MacroBuffersByNumber) {
  std::vector<std::uint8_t> payload(511, 0);
  payload[0] = 3;  // buffer 3
  payload[1] = 0x00;
  payload[2] = 0x02;  // two events: key A pressed, released
  const std::uint8_t events[] = {0x50, 0x0A, 0x04, 0xD0, 0x0A, 0x04};
  std::copy(std::begin(events), std::end(events), payload.begin() + 3);
  ASSERT_TRUE(data->SetFeature(Block(0x30, 0x0200, payload)));
  const auto macros = mouse->State().macros;
  ASSERT_EQ(macros.count(3), 1u);
  EXPECT_EQ(macros.at(3).size(), 510u);
  EXPECT_EQ(macros.at(3)[1], 0x02);
  EXPECT_EQ(macros.at(3)[5], 0xD0);

  payload[0] = 0;  // buffers count from 1
  EXPECT_FALSE(data->SetFeature(Block(0x30, 0x0200, payload)));
  EXPECT_EQ(mouse->State().macros.size(), 1u);
}

TEST_F(VirtualMouseTest, GunDataAndModeThreeMatrixShareTheBlockByte) {
  GunKeys(0, {1});
  std::vector<std::uint8_t> colours(63, 0);
  colours[0] = 0xFF;   // gun 1 red
  colours[36] = 0x07;  // report byte 44: the mode's gun byte
  ASSERT_TRUE(data->SetFeature(Block(0x32, 0x0025, colours)));
  auto state = mouse->State();
  ASSERT_TRUE(state.gun_data);
  EXPECT_EQ((*state.gun_data)[0], 0xFF);
  EXPECT_EQ((*state.gun_data)[36], 0x07);
  EXPECT_EQ(state.matrix_writes[2], 0);

  ASSERT_TRUE(data->SetFeature(Block(0x32, 0x0050, std::vector<std::uint8_t>(80, 0))));
  state = mouse->State();
  EXPECT_EQ(state.matrix_writes[2], 1);
  EXPECT_EQ(state.gun_data_writes, 1);
}

// The firmware reads the content it can judge and refuses what breaks its
// rules: the transfer fails, the device keeps what it had, and its log says
// why.
TEST_F(VirtualMouseTest, ContentThatBreaksTheFirmwaresRulesIsRefused) {
  struct Case {
    const char* name;
    std::uint8_t block;
    std::uint16_t fixed;
    std::function<std::vector<std::uint8_t>()> payload;
    const char* logged;
  };
  const auto general = [](std::function<void(std::vector<std::uint8_t>&)> spoil) {
    return [spoil] {
      auto g = SoundGeneral();
      spoil(g);
      return g;
    };
  };
  const auto macro = [](std::vector<std::uint8_t> head, int at = 0, std::uint8_t byte = 0) {
    return [head, at, byte] {
      std::vector<std::uint8_t> m(511, 0);
      m[0] = 1;  // buffer 1
      std::copy(head.begin(), head.end(), m.begin() + 1);
      if (at > 0) m[static_cast<std::size_t>(at)] = byte;
      return m;
    };
  };
  const auto gun = [](int byte) {
    return [byte] {
      std::vector<std::uint8_t> g(63, 0);
      g[static_cast<std::size_t>(byte)] = 0xFF;
      return g;
    };
  };
  const Case cases[] = {
      {"byte 0", 0x11, 0x007B, general([](auto& g) { g[0] = 0x65; }), "byte 0 is 0x65, not 0x64"},
      {"rate code", 0x11, 0x007B, general([](auto& g) { g[2] = 0x05; }), "report-rate code 5"},
      {"level count", 0x11, 0x007B, general([](auto& g) { g[3] = 0x25; }), "level count 5, but 6 levels are enabled"},
      {"position", 0x11, 0x007B, general([](auto& g) { g[3] = 0x76; }), "position 7 of 6 enabled levels"},
      {"code 0 of an enabled level", 0x21, 0x007B, general([](auto& g) { g[7] = 0; }),
       "DPI code 0 of level 2 is not in the sensor's table"},
      {"code past the table", 0x21, 0x007B, general([](auto& g) { g[5] = 22; }),
       "DPI code 22 of level 0 is not in the sensor's table"},
      {"Y code of separate levels", 0x31, 0x007B,
       general([](auto& g) {
         g[2] = 0x83;
         for (int i = 5; i < 17; ++i) g[static_cast<std::size_t>(i)] = 4;
         g[16] = 0;
       }),
       "DPI code 0 of level 5"},
      {"169 events", 0x30, 0x0200, macro({0, 169}), "169 events pass the 506-byte bound"},
      {"bytes after the events", 0x30, 0x0200, macro({0, 1, 0x50, 1, 4}, 1 + 2 + 3, 0x50),
       "bytes after the 1 events are not zero"},
      {"event type 0", 0x30, 0x0200, macro({0, 1, 0x00, 1, 4}), "event 0 has type 0"},
      {"event type 7", 0x30, 0x0200, macro({0, 1, 0xF0, 1, 4}), "event 0 has type 7"},
      {"gun without its key", 0x32, 0x0025, gun(3), "gun 2 has a colour, but no key carries gun number 2"},
      {"gun 16", 0x32, 0x0025, gun(45), "gun 16 has a colour"},
  };
  GunKeys(0, {1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VirtualMouseState before = mouse->State();
    test::LogCapture log;
    EXPECT_FALSE(data->SetFeature(Block(c.block, c.fixed, c.payload())));
    EXPECT_EQ(data->LastError(), EPIPE);
    EXPECT_TRUE(log.Contains(c.logged));
    const VirtualMouseState after = mouse->State();
    EXPECT_EQ(after.general, before.general);
    EXPECT_EQ(after.macros, before.macros);
    EXPECT_EQ(after.gun_data, before.gun_data);
  }
  // The same blocks in their sound form are taken; gun 12 (the key snipe
  // colour) and the red of gun 13 (the mode's gun byte) need no key.
  EXPECT_TRUE(data->SetFeature(Block(0x11, 0x007B, SoundGeneral())));
  EXPECT_TRUE(data->SetFeature(Block(0x30, 0x0200, macro({0, 1, 0x50, 1, 4})())));
  std::vector<std::uint8_t> colours(63, 0);
  colours[0] = 0x10;   // gun 1
  colours[33] = 0x20;  // key snipe
  colours[36] = 0x07;  // mode byte
  EXPECT_TRUE(data->SetFeature(Block(0x32, 0x0025, colours)));
}

TEST_F(VirtualMouseTest, DebounceAndLiftOffCommands) {
  ASSERT_TRUE(Command({0x1A, 4, 0, 0, 0}));
  ASSERT_TRUE(Command({0x1B, 3, 0, 0, 0}));  // current mode is 2
  const auto state = mouse->State();
  EXPECT_EQ(state.debounce, 4);
  EXPECT_EQ(state.lift_off[1], 3);
  EXPECT_FALSE(state.lift_off[0]);
  EXPECT_EQ(Answer(), (std::vector<std::uint8_t>{5, 0x1B, 3, 0, 0, 0}));
  EXPECT_EQ(state.commands.size(), 2u);
}

TEST_F(VirtualMouseTest, MalformedReportsAreRefusedAndChangeNothing) {
  const auto before = mouse->State();
  struct Case {
    const char* what;
    HidDevice* device;
    std::vector<std::uint8_t> report;
    int error;
  };
  auto good = Block(0x11, 0x007B, std::vector<std::uint8_t>(140, 0x11));
  auto wrong_id = good;
  wrong_id[0] = 5;
  auto short_report = good;
  short_report.resize(519);
  auto nonzero_header = good;
  nonzero_header[5] = 1;
  const Case cases[] = {
      {"wrong report id", data.get(), wrong_id, EINVAL},
      {"short report", data.get(), short_report, EINVAL},
      {"bytes 4..7 not zero", data.get(), nonzero_header, EPIPE},
      {"fixed value computed from the length", data.get(), Block(0x11, 140, std::vector<std::uint8_t>(140, 1)), EPIPE},
      {"unknown block", data.get(), Block(0x40, 0x0050, {}), EPIPE},
      {"unknown command", cmd.get(), Report(6, {5, 0x77}), EPIPE},
      {"select with trailing bytes", cmd.get(), Report(6, {5, 0x11, 0, 1}), EPIPE},
      {"command report of 7 bytes", cmd.get(), Report(7, {5, 0x02}), EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.device->SetFeature(c.report));
    EXPECT_EQ(c.device->LastError(), c.error);
  }
  const auto after = mouse->State();
  EXPECT_EQ(after.general, before.general);
  EXPECT_EQ(after.commands, before.commands);
  // A GET with a buffer of the wrong length or id fails as well.
  bool ok = true;
  Get(*data, 6, 4, &ok);
  EXPECT_FALSE(ok);
  Get(*data, 520, 5, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(VirtualMouseTest, ADataReadWithoutSelectAnswersAnEmptyBlock) {
  bool ok = false;
  const auto report = Get(*data, 520, 4, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(report, Report(520, {4}));
}

TEST(VirtualMouseConfig, InitialPageFollowsTheConfiguration) {
  VirtualMouseModeConfig mode;
  mode.dpi_codes = {1, 2, 3, 4, 5, 6, 7, 8};
  mode.disabled_mask = 0x01;  // level 0 off, seven enabled
  mode.current_level = 3;     // position 3
  mode.rate_code = 2;
  mode.lift_off = 5;
  const auto page = VirtualMouse::BuildGeneralPage(0x4F, mode);  // index keeps bits 0..5
  EXPECT_EQ(page[0], 0x64);
  EXPECT_EQ(page[1], 0x0F);
  EXPECT_EQ(page[2], 2);
  EXPECT_EQ(page[3], 0x37);
  EXPECT_EQ(page[4], 0x01);
  EXPECT_EQ(page[12], 8);
  EXPECT_EQ(page[121], 5);
}

}  // namespace
}  // namespace nimbrel
