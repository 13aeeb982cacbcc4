/*
 * Tests the hidraw backend against a fake sysfs tree and fake node system calls. HidrawTest hands
 * the tree's sysfs and dev roots to HidrawAccess along with a shared FakeOps, so each test adds
 * nodes with tree.Add, drives opens, feature ioctls and reads through FakeOps, and then checks
 * what FakeOps counted or recorded. The tests cover enumeration order, matching by usage page,
 * usage, id text and report length, sharing of one open descriptor among handles, refused and bad
 * nodes, feature report layout, and input reads kept to the opened collection.
 */
#include "platform/hidraw_access.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "support/fake_sysfs.h"
#include "support/report_descriptors.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

using test::Bytes;

// Lower-case hex letters here and upper-case elsewhere show that matching ignores case.
constexpr const char* kMouse = "VID_258a&PID_0028";

// Stands in for the node system calls: refuses chosen nodes, hands a socket
// end for chosen nodes (so that reads can be driven), answers the feature
// ioctls from a script, and counts opens and closes.
class FakeOps final : public HidrawNodeOps {
 public:
  // Counts every attempt, refused ones too. A refused node returns -EACCES as the real call would.
  // A socket node returns a dup, so the backend's Close never closes the test's own end. Any other
  // path falls through to the real open.
  int Open(const std::string& devnode) override {
    ++opens;
    if (refused.count(devnode)) return -EACCES;
    if (const auto it = sockets.find(devnode); it != sockets.end()) return ::dup(it->second);
    return HidrawNodeOps::Open(devnode);
  }
  void Close(int fd) override {
    ++closes;
    HidrawNodeOps::Close(fd);
  }
  // Records the report under the mutex because three threads send at once in the threaded test. It
  // returns the full length unless result holds an error.
  int SetFeature(int, std::span<const std::uint8_t> report) override {
    std::lock_guard lock(mutex);
    sets.emplace_back(report.begin(), report.end());
    return result < 0 ? result : static_cast<int>(report.size());
  }
  // Records the buffer as passed in, then copies at most the buffer's length of answer. A shorter
  // answer gives a shorter count, which the backend must treat as a short report.
  int GetFeature(int, std::span<std::uint8_t> report) override {
    gets.emplace_back(report.begin(), report.end());
    if (result < 0) return result;
    const std::size_t n = std::min(answer.size(), report.size());
    std::copy_n(answer.begin(), n, report.begin());
    return static_cast<int>(n);
  }

  std::set<std::string> refused;
  std::map<std::string, int> sockets;
  int result = 0;  // < 0: every feature ioctl fails with it
  Bytes answer;
  std::vector<Bytes> sets, gets;
  // Atomic because the threaded test opens and closes handles from several threads.
  std::atomic<int> opens = 0, closes = 0;
  std::mutex mutex;
};

// These filters pick one collection among those with the same page and usage; for example,
// FeatureLength(520) picks the mouse's data collection.
HidFilter FeatureLength(int length) {
  return [length](const HidCollectionInfo& info) { return info.feature_length == length; };
}
HidFilter InputLength(int length) {
  return [length](const HidCollectionInfo& info) { return info.input_length == length; };
}

class HidrawTest : public ::testing::Test {
 protected:
  // tree is declared before ops and access, so it is built first and its roots exist when access
  // is constructed.
  HidrawTest() : ops(std::make_shared<FakeOps>()), access({tree.sysfs(), tree.dev(), false}, ops) {}

  // Adds node hidraw<number> with the mouse descriptor and returns its devnode path, which tests
  // use as a key in FakeOps maps.
  std::string AddMouse(int number = 2) {
    return tree.Add({number, 0x258A, 0x0028, "Nimbrel Mouse HID", "Gaming Mouse", test::MouseDescriptor(), 1})
        .string();
  }

  test::FakeSysfs tree;
  std::shared_ptr<FakeOps> ops;
  HidrawAccess access;
};

TEST_F(HidrawTest, EnumeratesNodesOfTheTree) {
  AddMouse(10);
  tree.Add({2, 0x258A, 0x0049, "Pad HID", std::nullopt, test::PadDescriptor()});
  // This node has no HID_ID, so enumeration logs it and leaves it out, which leaves two nodes.
  tree.Add({3, 0x1234, 0x5678, "Broken", "Broken", test::PadDescriptor(), 0, false});
  test::LogCapture log;
  const auto nodes = EnumerateHidrawNodes({tree.sysfs(), tree.dev(), false});
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_TRUE(log.Contains("hidraw: no HID_ID for"));
  // hidraw2 before hidraw10; the product string from the USB device, else
  // the HID name.
  EXPECT_EQ(nodes[0].devnode, (tree.dev() / "hidraw2").string());
  EXPECT_EQ(nodes[0].product_id, 0x0049);
  EXPECT_EQ(nodes[0].product, "Pad HID");
  EXPECT_EQ(nodes[1].devnode, (tree.dev() / "hidraw10").string());
  EXPECT_EQ(nodes[1].vendor_id, 0x258A);
  EXPECT_EQ(nodes[1].product, "Gaming Mouse");
  EXPECT_EQ(nodes[1].descriptor, test::MouseDescriptor());

  // Collections gives one entry per collection, node by node in enumeration order, so the last
  // entries come from hidraw10. collection_index counts within its own node.
  const auto infos = access.Collections();
  ASSERT_EQ(infos.size(), 5u);
  EXPECT_EQ(infos[0].feature_length, 27);
  EXPECT_EQ(infos[3].feature_length, 520);
  EXPECT_EQ(infos[3].collection_index, 2);
  EXPECT_EQ(infos[4].input_length, 8);
  EXPECT_EQ(infos[4].node, (tree.dev() / "hidraw10").string());
}

TEST_F(HidrawTest, OpensCollectionsByPageUsageIdsAndLengths) {
  AddMouse();
  tree.Add({4, 0x258A, 0x0028, "Other interface", "Gaming Mouse", test::BootKeyboardDescriptor()});
  // Match text in either case.
  auto cmd = access.Open(0xFF00, 1, "VID_258A&PID_0028", FeatureLength(6), "cmd");
  auto data = access.Open(0xFF00, 1, kMouse, FeatureLength(520), "data");
  auto notify = access.Open(0xFF00, 1, kMouse, InputLength(8), "notify");
  ASSERT_TRUE(cmd && data && notify);
  EXPECT_EQ(cmd->Info().collection_index, 1);
  EXPECT_EQ(data->Info().collection_index, 2);
  EXPECT_EQ(notify->Info().collection_index, 3);
  EXPECT_EQ(data->ProductString(), "Gaming Mouse");
  // No collection with this page and usage has a 1032-byte feature report, so Open fails instead
  // of taking another collection.
  EXPECT_FALSE(access.Open(0xFF00, 1, kMouse, FeatureLength(1032), "data"));
  EXPECT_FALSE(access.Open(0xFF00, 2, kMouse, nullptr, "data"));
  EXPECT_FALSE(access.Open(0xFF00, 1, "VID_258a&PID_1007", nullptr, "cmd"));
  // Only the VID_xxxx&PID_xxxx form matches; the colon form finds nothing.
  EXPECT_FALSE(access.Open(0xFF00, 1, "258a:0028", nullptr, "cmd"));
  EXPECT_TRUE(access.IsPresent(0xFF00, 1, kMouse, FeatureLength(520)));
  EXPECT_FALSE(access.IsPresent(0xFF00, 1, kMouse, FeatureLength(505)));
  // IsPresent checks without opening anything. Page 0x01, usage 0x06 is found on one of the two
  // nodes that share these ids.
  EXPECT_TRUE(access.IsPresent(0x01, 0x06, kMouse, nullptr));

  // Three handles, one descriptor; it closes with the last handle only.
  EXPECT_EQ(ops->opens, 1);
  cmd.reset();
  data.reset();
  EXPECT_EQ(ops->closes, 0);
  // A new handle on a collection of the node that is still open reuses its descriptor, so opens
  // stays at 1.
  auto again = access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd");
  EXPECT_EQ(ops->opens, 1);
  notify.reset();
  again.reset();
  EXPECT_EQ(ops->closes, 1);
  // After the last handle closes, the next Open has to open the node again.
  EXPECT_TRUE(access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd"));
  EXPECT_EQ(ops->opens, 2);
}

TEST_F(HidrawTest, HandlesOpenAndCloseFromSeveralThreads) {
  AddMouse();
  auto notify = access.Open(0xFF00, 1, kMouse, InputLength(8), "notify");
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 10; ++i) {
        // Thread 0 takes the command collection and the others take the data collection, so
        // handles on different collections of one node come and go at the same time.
        auto handle = access.Open(0xFF00, 1, kMouse, FeatureLength(t == 0 ? 6 : 520), t == 0 ? "cmd" : "data");
        EXPECT_TRUE(handle && handle->SetFeature(std::vector<std::uint8_t>{5, 0, 0, 0, 0, 0}));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The notification handle held the node open throughout.
  EXPECT_EQ(ops->opens, 1);
  EXPECT_EQ(ops->closes, 0);
  notify.reset();
  EXPECT_EQ(ops->closes, 1);
}

TEST_F(HidrawTest, ReplugGetsAFreshDescriptor) {
  AddMouse();
  auto notify = access.Open(0xFF00, 1, kMouse, InputLength(8), "notify");
  // hidraw2 comes back with the same devnode but a new device; the held notify handle's descriptor
  // must not be reused, so a second open follows.
  tree.Remove(2);
  AddMouse();  // same node name, new HID device
  auto cmd = access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd");
  ASSERT_TRUE(cmd);
  EXPECT_EQ(ops->opens, 2);
}

TEST_F(HidrawTest, RefusedNodeIsLoggedWithTheRuleAndReported) {
  const std::string devnode = AddMouse();
  ops->refused.insert(devnode);
  test::LogCapture log;
  EXPECT_FALSE(access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd"));
  EXPECT_TRUE(log.Contains("no permission to open " + devnode));
  EXPECT_TRUE(log.Contains("70-nimbrel.rules"));
  // A refusal is remembered per id text, ignoring case, until a later Open of those ids succeeds.
  EXPECT_TRUE(access.Refused("VID_258A&PID_0028"));
  EXPECT_FALSE(access.Refused("VID_258a&PID_1007"));
  ops->refused.clear();
  EXPECT_TRUE(access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd"));
  EXPECT_FALSE(access.Refused(kMouse));
}

TEST_F(HidrawTest, BadDescriptorsAreLoggedAndSkipped) {
  Bytes truncated = test::MouseDescriptor();
  truncated.resize(truncated.size() - 3);
  tree.Add({0, 0x258A, 0x0028, "Truncated", "Mouse", truncated});
  // Larger than kMaxReportDescriptorSize, so it is refused by size alone.
  tree.Add({1, 0x258A, 0x0028, "Huge", "Mouse", Bytes(kMaxReportDescriptorSize + 100, 0xC0)});
  tree.Add({2, 0x258A, 0x0028, "Empty", "Mouse", {}});
  test::LogCapture log;
  EXPECT_FALSE(access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd"));
  EXPECT_TRUE(log.Contains("report descriptor of " + (tree.dev() / "hidraw0").string() + " (258a:0028) refused"));
  EXPECT_TRUE(log.Contains("too large"));
  EXPECT_TRUE(log.Contains("empty report descriptor"));
  // All three nodes are refused from their descriptors before any node is opened.
  EXPECT_EQ(ops->opens, 0);
}

TEST_F(HidrawTest, FeatureReportsCarryTheIdInByteZero) {
  AddMouse();
  auto cmd = access.Open(0xFF00, 1, kMouse, FeatureLength(6), "cmd");
  ASSERT_TRUE(cmd);
  const Bytes sent = {5, 0x0E, 0, 0, 0, 0};
  EXPECT_TRUE(cmd->SetFeature(sent));
  ops->answer = {5, 1, 2, 3, 4, 5};
  Bytes report = {5, 0, 0, 0, 0, 0};
  EXPECT_TRUE(cmd->GetFeature(report));
  EXPECT_EQ(report, ops->answer);
  EXPECT_EQ(ops->sets, std::vector<Bytes>{sent});
  // The buffer reaches the ioctl as the caller set it, with the report id in byte zero.
  EXPECT_EQ(ops->gets, (std::vector<Bytes>{{5, 0, 0, 0, 0, 0}}));

  // A short answer is refused and leaves no stale bytes behind.
  ops->answer = {5, 9, 9};
  report = {5, 7, 7, 7, 7, 7};
  test::LogCapture log;
  EXPECT_FALSE(cmd->GetFeature(report));
  EXPECT_EQ(cmd->LastError(), EIO);
  // Worked case: 3 of 6 bytes came back, so bytes 3 to 5 are cleared to 0 instead of keeping the
  // 7s.
  EXPECT_EQ(report, (Bytes{5, 9, 9, 0, 0, 0}));
  EXPECT_TRUE(log.Contains("short feature report 05"));

  // A negative result makes both ioctls fail; LastError holds the errno without its sign.
  ops->result = -EPIPE;
  EXPECT_FALSE(cmd->SetFeature(sent));
  EXPECT_EQ(cmd->LastError(), EPIPE);
  EXPECT_FALSE(cmd->GetFeature(report));
  // An empty report has no id byte, so it is refused with EINVAL before the ioctl, even though
  // result still holds EPIPE.
  EXPECT_FALSE(cmd->SetFeature({}));
  EXPECT_EQ(cmd->LastError(), EINVAL);
}

// A packet socket keeps report boundaries, like a hidraw node.
struct SocketNode {
  // SOCK_SEQPACKET delivers each write as one message, so a read returns exactly one report, as on
  // hidraw. fds[0] goes to the backend and fds[1] stays with the test.
  SocketNode() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0); }
  ~SocketNode() {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void Send(const Bytes& report) { ASSERT_EQ(::write(fds[1], report.data(), report.size()), ssize_t(report.size())); }
  // Closing the sending end makes the next read on fds[0] end, which the backend reports as
  // kError.
  void Unplug() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST_F(HidrawTest, InputReadsKeepToTheOpenedCollection) {
  SocketNode node;
  ops->sockets[AddMouse()] = node.fds[0];
  auto notify = access.Open(0xFF00, 1, kMouse, InputLength(8), "notify");
  ASSERT_TRUE(notify);
  auto stop = MakeStopSignal();
  node.Send({1, 0, 0, 0, 0, 0});  // pointer report of the same node: not ours
  node.Send({7, 1, 2, 3, 4, 5, 6, 7});
  Bytes buffer(8);
  const ReadResult result = notify->ReadInput(buffer, *stop);
  EXPECT_EQ(result.status, ReadStatus::kOk);
  EXPECT_EQ(result.length, 8);
  EXPECT_EQ(buffer, (Bytes{7, 1, 2, 3, 4, 5, 6, 7}));

  // A report longer than the buffer is cut to it.
  node.Send({7, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Bytes small(4);
  // The 10-byte report is read into 4 bytes and the length says 4; the rest of that packet is
  // discarded.
  EXPECT_EQ(notify->ReadInput(small, *stop).length, 4);

  node.Unplug();
  const ReadResult gone = notify->ReadInput(buffer, *stop);
  EXPECT_EQ(gone.status, ReadStatus::kError);
  EXPECT_NE(gone.error, 0);
}

TEST_F(HidrawTest, ReportsWithoutIdsGetIdZeroFirst) {
  SocketNode node;
  ops->sockets[tree.Add({0, 0x258A, 0x0016, "Keyboard", "Keyboard", test::BootKeyboardDescriptor()}).string()] =
      node.fds[0];
  auto keyboard = access.Open(0x01, 0x06, "VID_258a&PID_0016", InputLength(9), "monitor");
  ASSERT_TRUE(keyboard);
  auto stop = MakeStopSignal();
  // The boot keyboard descriptor has no report ids, so the backend puts 0 in byte zero and the 8
  // node bytes follow. The buffer therefore needs 9 bytes, which matches InputLength(9).
  node.Send({0x02, 0, 0x04, 0, 0, 0, 0, 0});
  Bytes buffer(9);
  EXPECT_EQ(keyboard->ReadInput(buffer, *stop).length, 9);
  EXPECT_EQ(buffer, (Bytes{0, 0x02, 0, 0x04, 0, 0, 0, 0, 0}));
}

TEST_F(HidrawTest, StopWakesABlockedRead) {
  SocketNode node;
  ops->sockets[AddMouse()] = node.fds[0];
  auto notify = access.Open(0xFF00, 1, kMouse, InputLength(8), "notify");
  ASSERT_TRUE(notify);
  auto stop = MakeStopSignal();
  ReadResult result;
  std::thread reader([&] {
    Bytes buffer(8);
    result = notify->ReadInput(buffer, *stop);
  });
  // Nothing is ever sent, so only the stop signal can end the read. The signal may come before or
  // after the read blocks, and either way the read must give kStopped.
  stop->Signal();
  reader.join();
  EXPECT_EQ(result.status, ReadStatus::kStopped);
}

}  // namespace
}  // namespace nimbrel
