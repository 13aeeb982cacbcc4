// The mouse driver against a scripted backend: bytes of every command, the
// waits between them, the retry rule and discovery.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "devices/hid/drv_vesk.h"
#include "hid/scripted_hid.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::Bytes;
using Report = std::vector<std::uint8_t>;

// A sensor table as the description would hold it: index -> id as the
// mouse reports them, and the configured sensors with DM and MDNUM.
class FakeSensors final : public MouseSensorAccess {
 public:
  // Maps a sensor index, as the mouse reports it, to a sensor id. Index 15 gives 0x3389, which has
  // no configuration, so it acts as an unsupported sensor.
  std::map<int, int> ids{{2, 0x3050}, {6, 0x3360}, {15, 0x3389}};
  // The third value of each configuration decides how many general-data pages discovery reads:
  // three for 0x3360 and one for 0x3050.
  std::map<int, SensorModes> configured{{0x3360, {0x3360, 6, 3}}, {0x3050, {0x3050, 6, 1}}};
  int current = 0x3360;
  // Records every set_cur_sensor call, so a test can check that an automatic switch happened
  // exactly once.
  std::vector<int> switched;

  int GetSenosr(int index) override {
    // An index that is not in the table gives sensor id 0.
    const auto it = ids.find(index);
    return it == ids.end() ? 0 : it->second;
  }
  std::optional<SensorModes> FindSensorCfg(int id) override {
    const auto it = configured.find(id);
    if (it == configured.end()) return std::nullopt;
    return it->second;
  }
  void set_cur_sensor(int id) override {
    current = id;
    switched.push_back(id);
  }
  int nCfgSensor() override { return current; }
  std::optional<SensorModes> pSensorCfg() override { return FindSensorCfg(current); }
};

// A general-data page as the data collection answers it.
Report Page(int sensor_index, int level_byte, int disabled, int lod = 0) {
  // A 520-byte report with id 4 and the page starting at byte 8. In these tests the high nibble of
  // level_byte is the 1-based position among the levels not set in the disabled mask. For example,
  // 0x46 with mask 0 gives level 3, and 0x31 gives level 2.
  Report r(520, 0);
  r[0] = 4;
  r[8 + 0] = 0x64;
  r[8 + 1] = static_cast<std::uint8_t>(sensor_index);
  r[8 + 3] = static_cast<std::uint8_t>(level_byte);
  r[8 + 4] = static_cast<std::uint8_t>(disabled);
  r[8 + 121] = static_cast<std::uint8_t>(lod);
  return r;
}

// A 6-byte answer on the command collection: id 5, the mode command 2 echoed, then the mode
// number.
Report ModeAnswer(int mode) { return Bytes({5, 2, mode}, 6); }

class MouseDriverTest : public ::testing::Test {
 protected:
  MouseDriverTest() {
    // The third collection (notify) is added last, which matches the log expected later:
    // m_hCmd=0x1, m_hData=0x2, m_hNotify=0x3.
    cmd = hid.Add(0x258A, 0x1007, 6);
    data = hid.Add(0x258A, 0x1007, 520);
    notify = hid.Add(0x258A, 0x1007, 0, 8);
    config.usb = {0x258A, 0x1007};
  }

  CDrvVesk& Driver() {
    // Built on first use, so a test can change config or sensors first. drv.reset() in the loops
    // makes the next call build a driver with the new settings.
    if (!drv) drv = std::make_unique<CDrvVesk>(hid, pacer, prompts, config, sensors, state);
    return *drv;
  }

  // A device that is found, with the answers for discovery consumed.
  CDrvVesk& Found() {
    // These answers are what discovery uses: the mode, then one page for each of the three modes
    // of the default sensor 0x3360.
    hid.at(cmd).answers = {ModeAnswer(1)};
    hid.at(data).answers = {Page(6, 0x21, 0), Page(6, 0x11, 0), Page(6, 0x11, 0)};
    EXPECT_EQ(Driver().FindDev(), Discovery::kFound);
    hid.ClearEvents();
    pacer.ClearWaits();
    return *drv;
  }

  std::vector<Report> Sets(int collection) const { return hid.Sets(collection); }

  test::ScriptedHid hid;
  int cmd = 0, data = 0, notify = 0;
  TestPacer pacer;
  test::RecordingPrompts prompts;
  FakeSensors sensors;
  MouseDeviceState state;
  MouseDrvConfig config;
  test::LogCapture log;
  std::unique_ptr<CDrvVesk> drv;
};

TEST_F(MouseDriverTest, CommandReports) {
  struct Case {
    const char* name;
    std::function<int(CDrvVesk&)> run;
    Report sent;
  };
  const std::vector<Case> cases = {
      {"SendCmd", [](CDrvVesk& d) { return d.SendCmd(1, 2, 3, 4, 5); }, Bytes({5, 1, 2, 3, 4, 5})},
      {"SetMode", [](CDrvVesk& d) { return d.SetMode(1, 0, 0); }, Bytes({5, 2, 2, 0, 0, 0})},
      {"SetDebounce", [](CDrvVesk& d) { return d.SetDebounce(4); }, Bytes({5, 0x1A, 4, 0, 0, 0})},
      {"SetLOD2", [](CDrvVesk& d) { return d.SetLOD2(3, 0); }, Bytes({5, 0x1B, 3, 0, 0, 0})},
  };
  CDrvVesk& d = Found();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hid.ClearEvents();
    EXPECT_EQ(c.run(d), 1);
    ASSERT_EQ(Sets(cmd).size(), 1u);
    EXPECT_EQ(Sets(cmd)[0], c.sent);
    // Command sends do not wait.
    EXPECT_TRUE(pacer.waits().empty());
  }
  EXPECT_TRUE(log.Contains("SendCmd: 01,02,03,04,05"));
}

TEST_F(MouseDriverTest, DataReports) {
  Report payload140(140), codes(80), macro(510);
  for (std::size_t i = 0; i < payload140.size(); ++i) payload140[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::uint8_t>(0x80 + i);
  for (std::size_t i = 0; i < macro.size(); ++i) macro[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint32_t> guns(21);
  for (std::size_t g = 0; g < guns.size(); ++g) guns[g] = 0x00030201u + static_cast<std::uint32_t>(g);

  auto expect = [](std::initializer_list<int> head, const Report& payload, int at) {
    Report r = Bytes(head, 520);
    std::copy(payload.begin(), payload.end(), r.begin() + at);
    return r;
  };
  Report gun_payload;
  for (auto c : guns) {
    gun_payload.push_back(static_cast<std::uint8_t>(c));
    gun_payload.push_back(static_cast<std::uint8_t>(c >> 8));
    gun_payload.push_back(static_cast<std::uint8_t>(c >> 16));
  }
  // Each 24-bit value is packed low byte first, three bytes per value, starting at byte 8. The
  // last argument of SetGunData lands at byte 44.
  Report gun = expect({4, 0x32, 0x00, 0x25}, gun_payload, 8);
  gun[44] = 0x5A;

  struct Case {
    const char* name;
    std::function<int(CDrvVesk&)> run;
    Report sent;
  };
  const std::vector<Case> cases = {
      {"WriteGeneral page 1", [&](CDrvVesk& d) { return d.WriteGeneral(1, payload140); },
       expect({4, 0x11, 0x00, 0x7B}, payload140, 8)},
      {"WriteGeneral page 3", [&](CDrvVesk& d) { return d.WriteGeneral(3, payload140); },
       expect({4, 0x31, 0x00, 0x7B}, payload140, 8)},
      {"SetMatrix", [&](CDrvVesk& d) { return d.SetMatrix(2, codes); }, expect({4, 0x22, 0x00, 0x50}, codes, 8)},
      {"SetMacro", [&](CDrvVesk& d) { return d.SetMacro(3, macro); },
       expect({4, 0x30, 0x02, 0x00, 0, 0, 0, 0, 3}, macro, 9)},
      {"SetGunData", [&](CDrvVesk& d) { return d.SetGunData(guns, 0x5A); }, gun},
  };
  CDrvVesk& d = Found();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hid.ClearEvents();
    EXPECT_EQ(c.run(d), 1);
    ASSERT_EQ(Sets(data).size(), 1u);
    EXPECT_EQ(Sets(data)[0], c.sent);
  }
  EXPECT_TRUE(pacer.waits().empty());
  EXPECT_TRUE(log.Contains("SendData: 04,30,02,00,00"));
  EXPECT_TRUE(log.Contains("SetMatrix[Pro2]:"));
  EXPECT_TRUE(log.Contains("SetMacro Buffer[3]:"));
}

TEST_F(MouseDriverTest, BadParametersSendNothing) {
  CDrvVesk& d = Found();
  const Report some(10);
  EXPECT_EQ(d.SetMacro(0, some), 0);
  EXPECT_TRUE(log.Contains("SetMacro: parameter err"));
  EXPECT_EQ(d.SetMatrix(4, some), 0);
  EXPECT_EQ(d.WriteGeneral(0, some), 0);
  EXPECT_EQ(d.WriteGeneral(1, Report(512)), 0);  // does not fit the report
  EXPECT_EQ(d.SetMode(3, 0, 0), 0);
  EXPECT_FALSE(d.ReadGeneral(4).has_value());
  // Every bad parameter is rejected before any transfer.
  EXPECT_TRUE(hid.events().empty());
}

TEST_F(MouseDriverTest, GetModeWaitsTheDelayBeforeReading) {
  struct Case {
    int ms_fw;
    int answered;
    int mode;
    int delay;
  };
  // Firmware 0x11 doubles the wait before the read to 40 ms. Answers 0 and 4 are outside the mode
  // range and give 0xFF.
  for (const Case c : {Case{0, 2, 2, 20}, Case{0x11, 3, 3, 40}, Case{0, 0, 0xFF, 20}, Case{0, 4, 0xFF, 20}}) {
    SCOPED_TRACE(c.answered);
    config.nMsFw = c.ms_fw;
    drv.reset();
    CDrvVesk& d = Found();
    hid.at(cmd).answers = {ModeAnswer(c.answered)};
    EXPECT_EQ(d.GetMode(), c.mode);
    EXPECT_EQ(Sets(cmd), std::vector<Report>{Bytes({5, 2, 0, 0, 0, 0})});
    EXPECT_EQ(pacer.waits(), std::vector<int>{c.delay});
  }
}

TEST_F(MouseDriverTest, ReadGeneralSelectsThePageAndReadsIt) {
  CDrvVesk& d = Found();
  Report answer = Page(6, 0x32, 0x04);
  answer[8 + 499] = 0xAB;  // last byte of the page
  answer[8 + 500] = 0xCD;  // beyond it
  hid.at(data).answers = {answer};
  // Page 2 is selected with command 0x21 on the command collection. After a 20 ms wait the data
  // collection is read, and the page covers report bytes 8 to 507.
  const auto page = d.ReadGeneral(2);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(Sets(cmd), std::vector<Report>{Bytes({5, 0x21, 0, 0, 0, 0})});
  EXPECT_EQ(pacer.waits(), std::vector<int>{20});
  EXPECT_EQ((*page)[3], 0x32);
  EXPECT_EQ((*page)[499], 0xAB);
}

TEST_F(MouseDriverTest, RetryRule) {
  CDrvVesk& d = Found();
  // One failure: retried after 200 ms.
  hid.at(cmd).fail_next = 1;
  EXPECT_EQ(d.SetDebounce(2), 1);
  EXPECT_EQ(pacer.waits(), std::vector<int>{200});
  // Sets(cmd) still lists one report, although two tries were made.
  EXPECT_EQ(Sets(cmd).size(), 1u);

  // Three failures: the command fails with its log line.
  pacer.ClearWaits();
  hid.ClearEvents();
  hid.at(cmd).fail_next = 3;
  EXPECT_EQ(d.SetDebounce(2), 0);
  EXPECT_EQ(pacer.waits(), (std::vector<int>{200, 200}));
  // Three tries of the send are recorded, with a 200 ms wait only between tries.
  EXPECT_EQ(hid.events().size(), 3u);
  EXPECT_TRUE(log.Contains("SendCmd err=5"));

  // A read fails the same way.
  pacer.ClearWaits();
  hid.at(data).fail_next = 3;
  EXPECT_FALSE(d.GetData().has_value());
  EXPECT_EQ(pacer.waits(), (std::vector<int>{200, 200}));
  EXPECT_TRUE(log.Contains("GetData err=5"));

  hid.at(data).fail_next = 3;
  EXPECT_EQ(d.SetGunData({}, 0), 0);
  EXPECT_TRUE(log.Contains("SendData err=5"));
}

TEST_F(MouseDriverTest, WrongReportIdIsAFailedTry) {
  CDrvVesk& d = Found();
  hid.at(cmd).answers = {Bytes({6, 2, 1}, 6), ModeAnswer(3)};
  EXPECT_EQ(d.GetMode(), 3);
  // The wrong id uses up the first try after the 20 ms mode delay. The 200 ms retry then gets mode
  // 3.
  EXPECT_EQ(pacer.waits(), (std::vector<int>{20, 200}));
  EXPECT_TRUE(log.Contains("GetCmd: wrong report id 0x06, want 0x05"));

  // Every data read now carries id 5 instead of 4, so all three tries fail.
  hid.at(data).default_answer = Bytes({5}, 520);
  EXPECT_FALSE(d.GetData().has_value());
  EXPECT_TRUE(log.Contains("GetData err="));
}

TEST_F(MouseDriverTest, TransfersWithoutADeviceFailAtOnce) {
  CDrvVesk& d = Driver();
  EXPECT_EQ(d.SendCmd(2, 0, 0, 0, 0), 0);
  EXPECT_FALSE(d.GetData().has_value());
  EXPECT_EQ(d.GetMode(), 0xFF);
  EXPECT_TRUE(pacer.waits().empty());
  EXPECT_TRUE(hid.events().empty());
  // With no handles, the error is 19 instead of the 5 seen for failed transfers, and nothing is
  // sent or waited for.
  EXPECT_TRUE(log.Contains("SendCmd err=19"));
}

// --- discovery ---

TEST_F(MouseDriverTest, DiscoveryReadsModeAndLevelsOfEveryMode) {
  config.nLOD = 5;  // five lift-off levels, values 0, 2, 4, 6, 8
  hid.at(cmd).answers = {ModeAnswer(2)};
  // Page 1: position 2 with level 0 off -> level 2. Page 2: position 1 -> 0.
  // Page 3: position 4, nothing off -> 3.
  hid.at(data).answers = {Page(6, 0x21, 0x01, 4), Page(6, 0x13, 0, 8), Page(6, 0x46, 0, 7)};
  // A 9 marks entries that discovery does not overwrite. LOD 4 and 8 match levels 2 and 4 of the
  // values 0, 2, 4, 6, 8.
  state.g_nCurLODLevel = {9, 9, 9};
  EXPECT_EQ(Driver().FindDev(), Discovery::kFound);

  EXPECT_EQ(state.nCurMode, 2);
  EXPECT_EQ(drv->Mode(), 2);
  EXPECT_EQ(state.g_nCurDpiLevel, (std::array<int, 3>{2, 0, 3}));
  EXPECT_EQ(state.g_nCurLODLevel, (std::array<int, 3>{2, 4, 9}));  // 7 matches no level
  // The mode is read first, then each page is selected in turn with 0x11, 0x21 and 0x31.
  EXPECT_EQ(Sets(cmd), (std::vector<Report>{Bytes({5, 2, 0, 0, 0, 0}), Bytes({5, 0x11, 0, 0, 0, 0}),
                                            Bytes({5, 0x21, 0, 0, 0, 0}), Bytes({5, 0x31, 0, 0, 0, 0})}));
  EXPECT_EQ(pacer.waits(), (std::vector<int>{20, 20, 20, 20, 20, 20, 20, 20}));
  EXPECT_EQ(hid.OpenHandles(), 3);
  EXPECT_NE(drv->GetHandle(), 0u);
  EXPECT_TRUE(log.Contains("CDrvVesk  FindDev: looking for VID_258a&PID_1007"));
  EXPECT_TRUE(log.Contains("m_hCmd=0x1, m_hData=0x2, m_hNotify=0x3"));
  EXPECT_TRUE(log.Contains("FindDev: GetMode= 2"));
  EXPECT_TRUE(log.Contains("nMsSensor=0x3360, bAutoSwitch=0"));
  EXPECT_TRUE(log.Contains("g_nCurDpiLevel = 2, 0, 3"));
  EXPECT_TRUE(log.Contains("g_nCurLODLevel = 2, 4, 9"));
  EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(MouseDriverTest, OneModeSensorReadsOnlyPageOne) {
  sensors.current = 0x3050;
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).answers = {Page(2, 0x31, 0)};
  EXPECT_EQ(Driver().FindDev(), Discovery::kFound);
  EXPECT_EQ(state.g_nCurDpiLevel[0], 2);
  // Only the mode query and the selection of page 1 are sent.
  EXPECT_EQ(Sets(cmd).size(), 2u);
  EXPECT_FALSE(log.Contains("g_nCurLODLevel"));
}

TEST_F(MouseDriverTest, CandidateProductIds) {
  struct Case {
    std::uint16_t pid;
    std::vector<std::string> looked_for;
  };
  const std::vector<Case> cases = {
      {0x1234, {"VID_258a&PID_1234", "VID_258a&PID_1007", "VID_258a&PID_0028"}},
      {0x1007, {"VID_258a&PID_1007", "VID_258a&PID_0028"}},
      {0x0028, {"VID_258a&PID_1007", "VID_258a&PID_0028"}},
  };
  test::ScriptedHid empty;
  for (const auto& c : cases) {
    test::LogCapture lines;
    config.usb.pid = c.pid;
    CDrvVesk d(empty, pacer, prompts, config, sensors, state);
    EXPECT_EQ(d.FindDev(), Discovery::kNotFound);
    std::vector<std::string> looked_for;
    for (const auto& l : lines.lines()) {
      // 31 is the length of the prefix "CDrvVesk  FindDev: looking for ", so only the VID/PID part
      // is kept.
      if (l.rfind("CDrvVesk  FindDev: looking for ", 0) == 0) looked_for.push_back(l.substr(31));
    }
    // The configured PID is tried first unless it is already one of 0x1007 and 0x0028, which
    // follow in that order with no repeats.
    EXPECT_EQ(looked_for, c.looked_for);
    EXPECT_EQ(d.GetHandle(), 0u);
  }
  EXPECT_TRUE(pacer.waits().empty());
}

TEST_F(MouseDriverTest, AlternativeProductIdIsFound) {
  test::ScriptedHid other;
  const int c = other.Add(0x258A, 0x0028, 6);
  const int dt = other.Add(0x258A, 0x0028, 520);
  other.at(c).answers = {ModeAnswer(1)};
  other.at(dt).answers = {Page(6, 0x11, 0), Page(6, 0x11, 0), Page(6, 0x11, 0)};
  config.usb.pid = 0x1234;
  CDrvVesk d(other, pacer, prompts, config, sensors, state);
  EXPECT_EQ(d.FindDev(), Discovery::kFound);
  // The notify collection may be missing: discovery succeeds with m_hNotify=0x0.
  EXPECT_TRUE(log.Contains("m_hCmd=0x1, m_hData=0x2, m_hNotify=0x0"));
}

TEST_F(MouseDriverTest, MissingDataCollectionIsNotFound) {
  test::ScriptedHid only_cmd;
  only_cmd.Add(0x258A, 0x1007, 6);
  CDrvVesk d(only_cmd, pacer, prompts, config, sensors, state);
  EXPECT_EQ(d.FindDev(), Discovery::kNotFound);
  // Without the data collection, the command handle that was opened is closed again.
  EXPECT_EQ(only_cmd.OpenHandles(), 0);
}

TEST_F(MouseDriverTest, FindDevTwiceLeavesOneSetOfHandles) {
  Found();
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).answers = {Page(6, 0x11, 0), Page(6, 0x11, 0), Page(6, 0x11, 0)};
  EXPECT_EQ(drv->FindDev(), Discovery::kFound);
  // The second discovery replaced the first set of handles, so only three stay open.
  EXPECT_EQ(hid.OpenHandles(), 3);
  drv->ClearHandle();
  EXPECT_EQ(drv->GetHandle(), 0u);
  EXPECT_EQ(hid.OpenHandles(), 0);
  EXPECT_TRUE(log.Contains("CDrvVesk::ClearHandle"));
}

TEST_F(MouseDriverTest, FailedFirstPageClosesTheDevice) {
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).fail_next = 3;
  EXPECT_EQ(Driver().FindDev(), Discovery::kNotFound);
  EXPECT_EQ(hid.OpenHandles(), 0);
  EXPECT_TRUE(log.Contains("FindDev: Get general data error, err=0x5"));
}

TEST_F(MouseDriverTest, SensorChecks) {
  struct Case {
    const char* name;
    bool auto_switch;
    int index;
    Discovery result;
    int open_after;
    test::RecordedMessage message;
    int sensor_after;
  };
  const std::vector<Case> cases = {
      {"same sensor", false, 6, Discovery::kFound, 3, {}, 0x3360},
      {"other sensor, no AutoSw", false, 2, Discovery::kRefused, 0,
       {"Warning", "Sensor unmatch: dev=0x3050, cfg=0x3360"}, 0x3360},
      {"other sensor, AutoSw", true, 2, Discovery::kFound, 3, {}, 0x3050},
      {"unsupported sensor, AutoSw", true, 15, Discovery::kNotFound, 0, {"", "Sensor 3389 is not supported"}, 0x3360},
      {"index outside the table", false, 63, Discovery::kRefused, 3, {"Warning", "     Senr error    "}, 0x3360},
      {"index outside the table, AutoSw", true, 10, Discovery::kRefused, 3, {"Warning", "     Senr error    "}, 0x3360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drv.reset();
    prompts.Clear();
    sensors.current = 0x3360;
    config.bAutoSwitch = c.auto_switch;
    hid.at(cmd).answers = {ModeAnswer(1)};
    // Every page carries the same sensor index, so the result does not depend on how many pages
    // are read.
    hid.at(data).answers = {Page(c.index, 0x11, 0), Page(c.index, 0x11, 0), Page(c.index, 0x11, 0)};
    EXPECT_EQ(Driver().FindDev(), c.result);
    EXPECT_EQ(hid.OpenHandles(), c.open_after);
    EXPECT_EQ(sensors.current, c.sensor_after);
    if (c.message.text.empty()) {
      EXPECT_TRUE(prompts.messages().empty());
    } else {
      EXPECT_EQ(prompts.messages(), std::vector<test::RecordedMessage>{c.message});
    }
  }
}

TEST_F(MouseDriverTest, AutoSwitchTakesTheNewSensorsLevelCount) {
  // The 0x3050 configuration has one mode: only page 1 is read after the switch.
  config.bAutoSwitch = true;
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).answers = {Page(2, 0x31, 0)};
  EXPECT_EQ(Driver().FindDev(), Discovery::kFound);
  EXPECT_EQ(sensors.switched, std::vector<int>{0x3050});
  EXPECT_EQ(Sets(cmd).size(), 2u);
  EXPECT_EQ(drv->DetectedSensor(), 0x3050);
}

TEST_F(MouseDriverTest, BlankPages) {
  // Page 1 blank: no sensor can be told, refused.
  Report blank(520, 0xFF);
  blank[0] = 4;
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).answers = {blank};
  EXPECT_EQ(Driver().FindDev(), Discovery::kRefused);
  EXPECT_TRUE(log.Contains("FindDev: general data page 1 is blank"));

  // A blank later page keeps what the mode had.
  drv.reset();
  state.g_nCurDpiLevel = {5, 5, 5};
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).answers = {Page(6, 0x11, 0), blank, Page(6, 0x21, 0)};
  EXPECT_EQ(Driver().FindDev(), Discovery::kFound);
  // Page 1 (0x11) gives 0 and page 3 (0x21) gives 1, while the blank page 2 keeps its 5.
  EXPECT_EQ(state.g_nCurDpiLevel, (std::array<int, 3>{0, 5, 1}));
  EXPECT_TRUE(log.Contains("FindDev: general data page 2 is blank"));
}

TEST_F(MouseDriverTest, LevelOutsideTheSensorIsNotStored) {
  state.g_nCurDpiLevel = {4, 4, 4};
  hid.at(cmd).answers = {ModeAnswer(1)};
  // Position 7 of six levels: none reaches it, 7 is outside 0..5.
  hid.at(data).answers = {Page(6, 0x71, 0), Page(6, 0x11, 0x3F), Page(6, 0x11, 0)};
  EXPECT_EQ(Driver().FindDev(), Discovery::kFound);
  // Page 2: all six levels off, position 1 -> 1 itself.
  EXPECT_EQ(state.g_nCurDpiLevel, (std::array<int, 3>{4, 1, 0}));
}

TEST_F(MouseDriverTest, FailedLaterPageIsSkipped) {
  hid.at(cmd).answers = {ModeAnswer(1)};
  hid.at(data).answers = {Page(6, 0x21, 0)};  // pages 2 and 3 do not answer
  EXPECT_EQ(Driver().FindDev(), Discovery::kFound);
  // Page 1's 0x21 gives level 1. The unanswered later pages neither fail discovery nor close
  // handles.
  EXPECT_EQ(state.g_nCurDpiLevel[0], 1);
  EXPECT_EQ(hid.OpenHandles(), 3);
}

TEST_F(MouseDriverTest, IsPresentProbesTheDataCollection) {
  EXPECT_EQ(Driver().IsPresent(), 1);
  test::ScriptedHid only_cmd;
  only_cmd.Add(0x258A, 0x1007, 6);
  CDrvVesk d(only_cmd, pacer, prompts, config, sensors, state);
  EXPECT_EQ(d.IsPresent(), 0);
  // IsPresent only checks for the collection and records no transfer.
  EXPECT_TRUE(hid.events().empty());
}

TEST_F(MouseDriverTest, NotifySessionEndsWithTheHandles) {
  CDrvVesk& d = Found();
  // A session holds the notify device and a closed signal. ClearHandle raises the signal, and
  // after it Notify hands out no device.
  auto session = d.Notify();
  ASSERT_TRUE(session.device);
  ASSERT_TRUE(session.closed);
  EXPECT_FALSE(session.closed->Signalled());
  d.ClearHandle();
  EXPECT_TRUE(session.closed->Signalled());
  EXPECT_FALSE(d.Notify().device);
  // The reader's reference keeps its collection until it lets go.
  EXPECT_EQ(hid.OpenHandles(), 1);
  session = {};
  EXPECT_EQ(hid.OpenHandles(), 0);
}

TEST_F(MouseDriverTest, StopWakesTheReader) {
  CDrvVesk& d = Found();
  // Stop also raises the session's closed signal, so a reader waiting on the notify collection
  // wakes up.
  EXPECT_EQ(d.Start(nullptr), 1);
  auto session = d.Notify();
  EXPECT_EQ(d.Stop(), 1);
  EXPECT_TRUE(d.Stopping());
  EXPECT_TRUE(session.closed->Signalled());
}

// Two threads: an exchange (command, wait, read) is never cut by another
// thread's command.
TEST_F(MouseDriverTest, ExchangesDoNotInterleave) {
  CDrvVesk& d = Found();
  hid.at(cmd).default_answer = ModeAnswer(2);
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) d.SetDebounce(1);
  });
  for (int i = 0; i < 200; ++i) EXPECT_EQ(d.GetMode(), 2);
  other.join();
  const auto& events = hid.events();
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Byte 1 equal to 0x02 marks GetMode's request, because SetDebounce sends 0x1A. The next event
    // must be GetMode's own read and not the other thread's send.
    if (events[i].kind == "SET" && events[i].bytes[1] == 0x02) {
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1].kind, "GET");
    }
  }
}

}  // namespace
}  // namespace nimbrel
