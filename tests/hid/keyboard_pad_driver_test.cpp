// The keyboard and pad drivers against a scripted backend.
#include <gtest/gtest.h>

#include "devices/hid/drv_olm.h"
#include "devices/hid/drv_pad.h"
#include "devices/hid/drv_tarn.h"
#include "hid/scripted_hid.h"
#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::Bytes;
using Report = std::vector<std::uint8_t>;
using keyboard::SwitchKeys;

// Maps the letters 'A'..'Z' (0x41..0x5A) to 0x04..0x1D and everything else to 0. For example, 0x41
// gives 0x04 and 0x42 gives 0x05, which are the codes the UpdateMatrix cases expect a key position
// to hold after switching back to keys.
std::uint8_t FakeVkToHid(std::uint8_t vk) { return vk >= 0x41 && vk <= 0x5A ? vk - 0x41 + 0x04 : 0; }

// Gives one scripted device two collections under the same VID/PID: a 1032-byte data collection
// and a 6-byte command collection. CDrvTarn needs both of them.
class TarnDriverTest : public ::testing::Test {
 protected:
  TarnDriverTest() {
    // Add returns the index that hid.at and hid.Sets take. The order of the two calls matches the
    // handle numbers the discovery log is expected to show (device 0x1, command 0x2).
    device = hid.Add(0x258A, 0x0016, 1032);
    cmd = hid.Add(0x258A, 0x0016, 6);
  }
  // Runs discovery, then clears the recorded transfers so that later assertions see only what the
  // test's own call sent.
  CDrvTarn& Found() {
    EXPECT_EQ(drv.FindDev(), Discovery::kFound);
    hid.ClearEvents();
    return drv;
  }
  // A data answer with byte 1 = command and the payload from byte 8.
  static Report Answer(int command, const Report& payload) {
    // A 1032-byte report with report id 6 and the command at byte 1. The payload must fit in the
    // 1024 bytes after offset 8, which holds for both the 136-byte config and the 1024-byte
    // matrix.
    Report r = Bytes({6, command}, 1032);
    std::copy(payload.begin(), payload.end(), r.begin() + 8);
    return r;
  }

  test::ScriptedHid hid;
  int device = 0, cmd = 0;
  TestPacer pacer;
  test::LogCapture log;
  // Declared after hid and pacer, so the driver is built after the objects it refers to, because
  // members are built in declaration order.
  CDrvTarn drv{hid, pacer, {0x258A, 0x0016}};
};

// A second FindDev must not leave extra handles open. The data-only device below shows that
// IsPresent can report the device while FindDev refuses it and leaves no handle behind.
TEST_F(TarnDriverTest, DiscoveryNeedsBothCollections) {
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
  EXPECT_TRUE(log.Contains("FindDev: looking for VID_258A&PID_0016"));
  EXPECT_TRUE(log.Contains("m_hDevice=0x1, m_hCmd=0x2"));
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
  EXPECT_EQ(hid.OpenHandles(), 2);
  drv.ClearHandle();
  EXPECT_EQ(drv.GetHandle(), 0u);
  EXPECT_EQ(hid.OpenHandles(), 0);

  test::ScriptedHid data_only;
  data_only.Add(0x258A, 0x0016, 1032);
  CDrvTarn d(data_only, pacer, {0x258A, 0x0016});
  EXPECT_EQ(d.IsPresent(), 1);
  EXPECT_EQ(d.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(data_only.OpenHandles(), 0);
  EXPECT_EQ(d.GetHandle(), 0u);
}

TEST_F(TarnDriverTest, ReadConfigChecksTheEcho) {
  CDrvTarn& d = Found();
  Report config(136);
  // Each byte holds its own index, so any shift in where ReadConfig copies the payload from would
  // break the comparison.
  for (std::size_t i = 0; i < config.size(); ++i) config[i] = static_cast<std::uint8_t>(i);
  // Answers are used in order: the first ReadConfig gets the matching echo 0x83, and the second
  // gets 0x84 and must fail.
  hid.at(device).answers = {Answer(0x83, config), Answer(0x84, config)};
  const auto read = d.ReadConfig();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(std::equal(config.begin(), config.end(), read->begin()));
  // The command collection is 6 bytes long: the last zero command byte is left off.
  EXPECT_EQ(hid.Sets(cmd), std::vector<Report>{Bytes({5, 0x83, 0, 0, 0, 0})});
  EXPECT_EQ(pacer.waits(), std::vector<int>{20});

  EXPECT_FALSE(d.ReadConfig().has_value());
  EXPECT_TRUE(log.Contains("GetProfile: answer 0x84 is not 0x83"));
}

TEST_F(TarnDriverTest, ReadKeyMatrix) {
  CDrvTarn& d = Found();
  Report matrix(1024);
  matrix[0] = 0x11;
  matrix[1023] = 0x22;
  hid.at(device).answers = {Answer(0x84, matrix)};
  // Checking the first and the last byte shows that all 1024 bytes, from report byte 8 up to byte
  // 1031, come back.
  const auto read = d.ReadKeyMatrix();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)[0], 0x11);
  EXPECT_EQ((*read)[1023], 0x22);
  EXPECT_EQ(hid.Sets(cmd), std::vector<Report>{Bytes({5, 0x84, 0xC8, 0, 0, 0})});
}

TEST_F(TarnDriverTest, DataReports) {
  Report config(136, 0x33), matrix(1024, 0x44), macro(1024, 0x55), leds(792, 0x66), colours(1003, 0x77);
  auto expect = [](std::initializer_list<int> head, const Report& payload, int at) {
    Report r = Bytes(head, 1032);
    std::copy(payload.begin(), payload.end(), r.begin() + at);
    return r;
  };
  struct Case {
    const char* name;
    std::function<int(CDrvTarn&)> run;
    Report sent;
  };
  const std::vector<Case> cases = {
      {"WriteConfig", [&](CDrvTarn& d) { return d.WriteConfig(config); }, expect({6, 0x03}, config, 8)},
      {"SetKeyMatrix", [&](CDrvTarn& d) { return d.SetKeyMatrix(matrix); },
       expect({6, 0x04, 0xC8, 0, 0x40}, matrix, 8)},
      {"SetMacroData", [&](CDrvTarn& d) { return d.SetMacroData(0xD4, macro); },
       expect({6, 0x05, 0xD4, 0, 0x40}, macro, 8)},
      {"SetEffectColors", [&](CDrvTarn& d) { return d.SetEffectColors(colours); },
       expect({6, 0x08, 0xA8, 0, 0x40}, colours, 29)},
      {"SetLedMatrix", [&](CDrvTarn& d) { return d.SetLedMatrix(0x10, leds); },
       expect({6, 0x09, 0x10, 0, 0x40}, leds, 8)},
  };
  CDrvTarn& d = Found();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hid.ClearEvents();
    EXPECT_EQ(c.run(d), 1);
    EXPECT_EQ(hid.Sets(device), std::vector<Report>{c.sent});
  }
  EXPECT_TRUE(pacer.waits().empty());

  hid.ClearEvents();
  // Oversized payloads return 0 before any transfer, so no event is recorded.
  EXPECT_EQ(d.SetEffectColors(Report(1004)), 0);
  EXPECT_EQ(d.SetKeyMatrix(Report(1025)), 0);
  EXPECT_TRUE(hid.events().empty());
}

TEST_F(TarnDriverTest, RetryRuleWithoutLogLines) {
  CDrvTarn& d = Found();
  // One failed try costs one 200 ms wait and the write still succeeds. Three failures use all
  // three tries, with a wait between them but none after the last.
  hid.at(device).fail_next = 1;
  EXPECT_EQ(d.WriteConfig(Report(136)), 1);
  EXPECT_EQ(pacer.waits(), std::vector<int>{200});
  pacer.ClearWaits();
  hid.at(device).fail_next = 3;
  EXPECT_EQ(d.WriteConfig(Report(136)), 0);
  EXPECT_EQ(pacer.waits(), (std::vector<int>{200, 200}));
}

TEST_F(TarnDriverTest, UpdateMatrix) {
  // Switch keys 0x41 and 0x42 sit at matrix positions 3 and 255. The third pair is zero, so it is
  // unset.
  const SwitchKeys keys{{0x41, 0x42, 0}, {3, 255, 0}};
  struct Case {
    const char* name;
    bool to_mouse;
    std::uint32_t held3, held255;
    bool writes;
  };
  const std::vector<Case> cases = {
      {"to mouse", true, 0x04, 0x05, true},
      {"back to keys", false, 0x04003041, 0x04003042, true},
      {"already switched", true, 0x04003041, 0x04003042, false},
  };
  CDrvTarn& d = Found();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hid.ClearEvents();
    pacer.ClearWaits();
    Report matrix(1024);
    keyboard::SetTarnCode(matrix, 3, c.held3);
    keyboard::SetTarnCode(matrix, 255, c.held255);
    hid.at(device).answers = {Answer(0x84, matrix)};
    EXPECT_EQ(d.UpdateMatrix(c.to_mouse, keys, FakeVkToHid), 1);
    const auto sets = hid.Sets(device);
    if (!c.writes) {
      EXPECT_TRUE(sets.empty());
      // The matrix already holds the switched codes, so the only wait is the 20 ms one before the
      // read, and nothing is written.
      EXPECT_EQ(pacer.waits(), std::vector<int>{20});
      continue;
    }
    ASSERT_EQ(sets.size(), 1u);
    // A write adds a 15 ms wait after the read's 20 ms wait.
    EXPECT_EQ(pacer.waits(), (std::vector<int>{20, 15}));
    const std::span<const std::uint8_t> written(sets[0].data() + 8, 1024);
    EXPECT_EQ(keyboard::TarnCode(written, 3), c.to_mouse ? 0x04003041u : 0x04u);
    EXPECT_EQ(keyboard::TarnCode(written, 255), c.to_mouse ? 0x04003042u : 0x05u);
    // Most significant byte first on the wire.
    if (c.to_mouse) {
      // Each code takes 4 bytes, so position 3 starts at matrix byte 12. The top byte 0x04 of
      // 0x04003041 comes first.
      EXPECT_EQ(sets[0][8 + 12], 0x04);
    }
  }
  EXPECT_TRUE(log.Contains("UpdateMatrix SendCommand."));

  hid.ClearEvents();
  // No answer is queued, so the read fails and the call returns 0 without writing.
  EXPECT_EQ(d.UpdateMatrix(true, SwitchKeys{}, FakeVkToHid), 0);  // no answer to the read
  EXPECT_TRUE(log.Contains("UpdateMatrix GetCommand Err."));

  // No switch key configured: only the read.
  hid.ClearEvents();
  hid.at(device).answers = {Answer(0x84, Report(1024))};
  EXPECT_EQ(d.UpdateMatrix(true, SwitchKeys{}, FakeVkToHid), 1);
  EXPECT_TRUE(hid.Sets(device).empty());
  // The only transfer is the read command on the command collection.
  EXPECT_EQ(hid.Sets(cmd).size(), 1u);

}

TEST_F(TarnDriverTest, UpdateMatrixWriteFailure) {
  CDrvTarn& d = Found();
  const SwitchKeys keys{{0x41, 0, 0}, {3, 0, 0}};
  Report matrix(1024);
  keyboard::SetTarnCode(matrix, 3, 0x04003041);
  hid.at(device).answers = {Answer(0x84, matrix)};
  // Switching back needs the key's usage; the lookup arms the failure of the write.
  EXPECT_EQ(d.UpdateMatrix(false, keys, [&](std::uint8_t vk) {
    hid.at(device).fail_next = 3;
    return FakeVkToHid(vk);
  }), 0);
  EXPECT_TRUE(log.Contains("UpdateMatrix SendCommand Err."));
}

// Only the matrix collection exists, yet discovery succeeds; the log shows the LED, colour and
// macro handles as 0.
TEST(OlmDriverTest, DiscoveryAndUpdateMatrix) {
  test::ScriptedHid hid;
  const int matrix_collection = hid.Add(0x258A, 0x00FA, 505);
  TestPacer pacer;
  test::LogCapture log;
  CDrvOlm drv(hid, pacer, {0x258A, 0x00FA});
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
  EXPECT_TRUE(log.Contains("m_hMatrix=0x1, m_hLed=0x0, m_hColor=0x0, m_hMacro=0x0"));
  EXPECT_NE(drv.GetHandle(), 0u);

  Report answer = Bytes({9}, 505);
  // subspan(1) skips the report id, so code positions count from the first byte after it.
  keyboard::SetOlmCode(std::span(answer).subspan(1), 125, 0x00050000);
  hid.at(matrix_collection).answers = {answer};
  // The report holds (505 - 1) / 4 = 126 codes, positions 0..125. Position 126 is logged and
  // skipped, and the call still returns 1.
  const SwitchKeys keys{{0x41, 0x42, 0}, {125, 126, 0}};  // 126 is outside the matrix
  EXPECT_EQ(drv.UpdateMatrix(true, keys, FakeVkToHid), 1);
  EXPECT_TRUE(log.Contains("UpdateMatrix: matrix index 126 out of range"));
  const auto sets = hid.Sets(matrix_collection);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].size(), 505u);
  EXPECT_EQ(sets[0][0], 9);
  // (0x41 << 24) + 0x00300001, little-endian at code 125.
  EXPECT_EQ(Report(sets[0].begin() + 1 + 500, sets[0].end()), Bytes({0x01, 0x00, 0x30, 0x41}));
  // Unlike CDrvTarn, there is no wait before the read here, only the 15 ms after the write.
  EXPECT_EQ(pacer.waits(), std::vector<int>{15});

  drv.ClearHandle();
  EXPECT_EQ(drv.GetHandle(), 0u);
  EXPECT_TRUE(log.Contains("CDrvOlm::ClearHandle"));
  EXPECT_EQ(hid.OpenHandles(), 0);
  test::ScriptedHid none;
  CDrvOlm missing(none, pacer, {0x258A, 0x00FA});
  EXPECT_EQ(missing.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(missing.IsPresent(), 0);
}

TEST(PadDriverTest, DiscoveryReadsTheGeneralData) {
  test::ScriptedHid hid;
  const int general = hid.Add(0x1A2C, 0x0101, 27);
  TestPacer pacer;
  test::LogCapture log;
  CDrvPad drv(hid, pacer, {0x1A2C, 0x0101});

  // Collection opens but never answers: not found, handle closed.
  EXPECT_EQ(drv.FindDev(), Discovery::kNotFound);
  EXPECT_EQ(hid.OpenHandles(), 0);
  EXPECT_TRUE(log.Contains("CDrvPad  FindDev: looking for VID_1a2c&PID_0101"));
  EXPECT_TRUE(log.Contains("GetCommand err="));
  EXPECT_TRUE(log.Contains("FindDev: Get general data error, err=0x"));
  EXPECT_EQ(pacer.waits(), (std::vector<int>{200, 200}));

  Report answer = Bytes({0x30, 1, 2, 3, 0x42, 5}, 27);
  hid.at(general).answers = {answer};
  EXPECT_EQ(drv.FindDev(), Discovery::kFound);
  EXPECT_TRUE(log.Contains("m_hGeneral=0x2"));
  ASSERT_TRUE(drv.Discovered().has_value());
  // Answer byte 4 shows up at index 3, so Discovered holds the general data without the report id
  // byte.
  EXPECT_EQ((*drv.Discovered())[3], 0x42);

  pad::General data{};
  data[0] = 0xAA;
  data[25] = 0xBB;
  hid.ClearEvents();
  EXPECT_EQ(drv.PadSendData(data), 1);
  // PadSendData puts report id 0x30 in front of the data, so data[0] goes to byte 1 and data[25]
  // to byte 26.
  Report sent = Bytes({0x30, 0xAA}, 27);
  sent[26] = 0xBB;
  EXPECT_EQ(hid.Sets(general), std::vector<Report>{sent});

  hid.at(general).fail_next = 3;
  EXPECT_EQ(drv.PadSendData(data), 0);
  EXPECT_TRUE(log.Contains("SendCommand err=5"));
  // A failed send leaves the device open and present.
  EXPECT_EQ(drv.IsPresent(), 1);
  drv.ClearHandle();
  EXPECT_EQ(drv.GetHandle(), 0u);
}

}  // namespace
}  // namespace nimbrel
