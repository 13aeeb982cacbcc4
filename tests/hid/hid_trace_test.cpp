/*
 * Checks the HID transfer trace. TransferTrace writes one text line per event to a file, while
 * TracingHidAccess and TracingPacer wrap an access and a pacer, forward every call and append
 * OPEN, SET, GET, FAIL, WAIT, IN and CLOSE lines to the shared trace. Fake device and access
 * classes give fixed answers, so the exact lines can be compared. Further tests check that lines
 * written from several threads stay whole, that a file that cannot be created is logged, and that
 * TestPacer keeps a virtual clock.
 */
#include "devices/hid/hid_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <thread>

#include "support/test_pacer.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A device that answers GET with bytes 0xa0.. and fails while `fail` is set.
class EchoDevice final : public HidDevice {
 public:
  // Fixed collection info with vendor 0x258A and product 0x0028, which the trace prints as
  // 258a:0028.
  EchoDevice() { info_ = {0x258A, 0x0028, 0xFF00, 1, 8, 0, 6, "fake", 0}; }
  const HidCollectionInfo& Info() const override { return info_; }
  bool SetFeature(std::span<const std::uint8_t>) override { return !fail; }
  // A successful GET fills each byte after the report id with 0xA0 plus its index. On failure it
  // writes 0xEE into byte 1, yet the trace must still show the bytes as they were passed in.
  bool GetFeature(std::span<std::uint8_t> report) override {
    if (fail) {
      report[1] = 0xEE;  // garbage that must not reach the trace
      return false;
    }
    for (std::size_t i = 1; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(0xA0 + i);
    return true;
  }
  std::string ProductString() override { return "Echo"; }
  // Every input read returns the two bytes 07 0f, which the trace records as the IN line. The stop
  // signal is not consulted.
  ReadResult ReadInput(std::span<std::uint8_t> buffer, const StopSignal&) override {
    buffer[0] = 7;
    buffer[1] = 0x0F;
    return {ReadStatus::kOk, 2, 0};
  }
  int LastError() const override { return 0; }
  bool fail = false;

 private:
  HidCollectionInfo info_;
};

class EchoAccess final : public HidAccess {
 public:
  // Opens a device only for the exact match text VID_258a&PID_0028, and keeps a pointer to it so a
  // test can set its fail flag.
  std::unique_ptr<HidDevice> Open(std::uint16_t, std::uint16_t, std::string_view match_text, const HidFilter&,
                                  std::string_view) override {
    if (match_text != "VID_258a&PID_0028") return nullptr;
    auto device = std::make_unique<EchoDevice>();
    last = device.get();
    return device;
  }
  bool IsPresent(std::uint16_t, std::uint16_t, std::string_view, const HidFilter&) override { return true; }
  EchoDevice* last = nullptr;
};

// The file is read only after the block ends, once the trace, the wrappers and the device are
// gone. Hex is lowercase, and a failed open still names vendor and product from the match text.
// GET logs the bytes received (05 a1..a5), while a failed GET or SET logs the buffer as passed. IN
// logs only the returned length, and destroying the device writes CLOSE with its open label.
TEST(HidTrace, WritesEveryEventInOrder) {
  test::TempDir dir;
  const auto path = dir / "t";
  {
    auto trace = TransferTrace::Create(path);
    ASSERT_TRUE(trace);
    EchoAccess echo;
    TracingHidAccess access(echo, trace);
    TestPacer test_pacer;
    TracingPacer pacer(test_pacer, trace);

    EXPECT_FALSE(access.Open(0xFF00, 1, "VID_258A&PID_1007", nullptr, "data"));
    auto device = access.Open(0xFF00, 1, "VID_258a&PID_0028", nullptr, "cmd");
    ASSERT_TRUE(device);
    std::uint8_t report[6] = {5, 0x01, 0xAB, 0, 0, 0xFF};
    EXPECT_TRUE(device->SetFeature(report));
    EXPECT_TRUE(device->GetFeature(report));
    echo.last->fail = true;
    std::uint8_t tried[3] = {5, 0, 0};
    EXPECT_FALSE(device->GetFeature(tried));
    const std::uint8_t sent[3] = {5, 1, 2};
    EXPECT_FALSE(device->SetFeature(sent));
    pacer.Wait(200);
    std::uint8_t in[8] = {};
    auto stop = MakeStopSignal();
    EXPECT_EQ(device->ReadInput(in, *stop).length, 2);
    device.reset();
    // The traced wait still reaches the inner pacer unchanged.
    EXPECT_EQ(test_pacer.waits(), std::vector<int>{200});
  }
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{
                                 "OPEN 258a:1007 data fail",
                                 "OPEN 258a:0028 cmd ok",
                                 "SET 258a:0028 0501ab0000ff",
                                 "GET 258a:0028 05a1a2a3a4a5",
                                 "FAIL GET 258a:0028 050000",
                                 "FAIL SET 258a:0028 050102",
                                 "WAIT 200",
                                 "IN 258a:0028 070f",
                                 "CLOSE 258a:0028 cmd",
                             }));
}

// Four threads make 200 waits each, giving 800 lines. Each line must match one whole WAIT pattern,
// so merged or torn lines fail the regex.
TEST(HidTrace, LinesFromThreadsNeverInterleave) {
  test::TempDir dir;
  const auto path = dir / "t";
  {
    auto trace = TransferTrace::Create(path);
    ASSERT_TRUE(trace);
    TestPacer inner;
    TracingPacer pacer(inner, trace);
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t) {
      threads.emplace_back([&pacer, t] {
        for (int i = 0; i < 200; ++i) pacer.Wait(t * 11111);
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(inner.waits().size(), 800u);
  }
  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 800u);
  const std::regex whole("WAIT (11111|22222|33333|44444)");
  for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

// Create returns nothing for a path in a missing folder and logs that path.
TEST(HidTrace, UncreatableFileIsLogged) {
  test::LogCapture log;
  EXPECT_FALSE(TransferTrace::Create("/nonexistent-folder/t"));
  EXPECT_TRUE(log.Contains("trace: cannot create /nonexistent-folder/t"));
}

// now_ms sums the waits, 20 + 200 + 0 = 220. ClearWaits empties the list but leaves the clock
// where it is.
TEST(TestPacer, AdvancesVirtualTime) {
  TestPacer pacer;
  pacer.Wait(20);
  pacer.Wait(200);
  pacer.Wait(0);
  EXPECT_EQ(pacer.now_ms(), 220);
  EXPECT_EQ(pacer.waits(), (std::vector<int>{20, 200, 0}));
  pacer.ClearWaits();
  EXPECT_TRUE(pacer.waits().empty());
  EXPECT_EQ(pacer.now_ms(), 220);
}

}  // namespace
}  // namespace nimbrel
