// The hidraw backend against the real kernel: a device made through
// /dev/uhid, found by libudev, its feature reports answered here. Skips
// itself where uhid is missing or we may not use it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/hidraw_access.h"
#include "support/report_descriptors.h"

namespace nimbrel {
namespace {

using test::Bytes;
using test::Kind;

constexpr std::uint16_t kVendor = 0x258A;
constexpr std::uint16_t kProduct = 0xF00D;  // an id no real device of ours has
// The same ids written as Open's match text, with f00d being kProduct in hex.
constexpr const char* kMatch = "VID_258a&PID_f00d";

// The device side: answers GET_REPORT with the report id and 1, 2, 3...,
// records SET_REPORT, until stopped.
class UhidDevice {
 public:
  // Either open may fail and leave -1; usable() reports that, and the destructor closes only the
  // descriptors that are valid.
  UhidDevice() : fd_(::open("/dev/uhid", O_RDWR | O_CLOEXEC)), stop_(::eventfd(0, EFD_CLOEXEC)) {}
  // Destroys the device first, then wakes Serve through the eventfd and joins it before closing
  // the uhid descriptor it polls.
  ~UhidDevice() {
    Destroy();
    if (stop_ >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(stop_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    if (stop_ >= 0) ::close(stop_);
  }
  bool usable() const { return fd_ >= 0 && stop_ >= 0; }

  // The descriptor is copied into the event's fixed rd_data array. Serve starts only after the
  // kernel accepts the create.
  bool Create(const Bytes& descriptor) {
    uhid_event ev{};
    ev.type = UHID_CREATE2;
    // This name is the product string that the test later expects from ProductString.
    std::strcpy(reinterpret_cast<char*>(ev.u.create2.name), "Nimbrel uhid test");
    ev.u.create2.rd_size = static_cast<std::uint16_t>(descriptor.size());
    ev.u.create2.bus = 0x03;  // USB
    ev.u.create2.vendor = kVendor;
    ev.u.create2.product = kProduct;
    std::memcpy(ev.u.create2.rd_data, descriptor.data(), descriptor.size());
    if (!Send(ev)) return false;
    created_ = true;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }

  void Input(const Bytes& report) {
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    ev.u.input2.size = static_cast<std::uint16_t>(report.size());
    std::memcpy(ev.u.input2.data, report.data(), report.size());
    EXPECT_TRUE(Send(ev));
  }

  // created_ keeps a second UHID_DESTROY from being sent, since the test destroys explicitly and
  // the destructor destroys again.
  void Destroy() {
    if (!created_) return;
    created_ = false;
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    Send(ev);
  }

  // Returns a copy under the lock because Serve appends from its own thread.
  std::vector<Bytes> sets() {
    std::lock_guard lock(mutex_);
    return sets_;
  }

 private:
  bool Send(const uhid_event& ev) { return ::write(fd_, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev); }

  // Polls the uhid descriptor and the stop eventfd with no timeout. Any event on stop, a poll
  // error other than EINTR, or a failed read ends the loop.
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      uhid_event ev{};
      if (::read(fd_, &ev, sizeof ev) <= 0) return;
      uhid_event reply{};
      // Worked case: a request for report 5 gets {5, 1, 2, 3, 4, 5}, the bytes the test checks
      // after GetFeature.
      if (ev.type == UHID_GET_REPORT) {
        reply.type = UHID_GET_REPORT_REPLY;
        // The reply carries the request's id so the kernel can pair it with the waiting ioctl.
        reply.u.get_report_reply.id = ev.u.get_report.id;
        reply.u.get_report_reply.size = 6;
        reply.u.get_report_reply.data[0] = ev.u.get_report.rnum;
        for (int i = 1; i < 6; ++i) reply.u.get_report_reply.data[i] = static_cast<std::uint8_t>(i);
        Send(reply);
      } else if (ev.type == UHID_SET_REPORT) {
        {
          std::lock_guard lock(mutex_);
          // Reads the data at its offset in uhid_set_report_req and caps size at UHID_DATA_MAX, so
          // the copy stays within the event's data array.
          const auto* data = reinterpret_cast<const std::uint8_t*>(&ev.u.set_report) + offsetof(uhid_set_report_req, data);
          const std::size_t size = std::min<std::size_t>(ev.u.set_report.size, UHID_DATA_MAX);
          sets_.emplace_back(data, data + size);
        }
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = ev.u.set_report.id;
        // err stays zero from the value-initialisation, which tells the kernel the set succeeded.
        Send(reply);
      }
    }
  }

  int fd_;
  int stop_;
  bool created_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Bytes> sets_;
};

TEST(HidrawUhid, RealKernelNode) {
  UhidDevice device;
  // errno here is what the failed open or eventfd in the constructor left.
  if (!device.usable()) GTEST_SKIP() << "/dev/uhid not available: " << std::strerror(errno);
  // Vendor collections only, so that no input device appears on the desk.
  const Bytes descriptor = test::Concat({test::VendorCollection(5, Kind::kFeature, 6),
                                         test::VendorCollection(4, Kind::kFeature, 520),
                                         test::VendorCollection(7, Kind::kInput, 8),
                                         test::VendorCollection(9, Kind::kInput, 4)});
  if (!device.Create(descriptor)) GTEST_SKIP() << "uhid refused the device";

  HidrawAccess access;
  const HidFilter command = [](const HidCollectionInfo& info) { return info.feature_length == 6; };
  const HidFilter notify_filter = [](const HidCollectionInfo& info) { return info.input_length == 8; };
  // The kernel and udev make the node shortly after the device.
  std::unique_ptr<HidDevice> cmd;
  // Retries every 20 ms for up to 3 seconds, and skips early if the node exists but may not be
  // opened.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!cmd && std::chrono::steady_clock::now() < deadline) {
    cmd = access.Open(0xFF00, 1, kMatch, command, "cmd");
    if (!cmd) {
      if (access.Refused(kMatch)) GTEST_SKIP() << "no permission on the hidraw node";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (!cmd) GTEST_SKIP() << "no hidraw node appeared for the uhid device";
  auto notify = access.Open(0xFF00, 1, kMatch, notify_filter, "notify");
  ASSERT_TRUE(notify);
  EXPECT_EQ(cmd->ProductString(), "Nimbrel uhid test");

  const Bytes sent = {5, 0x0E, 0xAA, 0, 0, 0};
  EXPECT_TRUE(cmd->SetFeature(sent));
  EXPECT_EQ(device.sets(), std::vector<Bytes>{sent});
  Bytes answer = {5, 0, 0, 0, 0, 0};
  EXPECT_TRUE(cmd->GetFeature(answer)) << cmd->LastError();
  EXPECT_EQ(answer, (Bytes{5, 1, 2, 3, 4, 5}));

  auto stop = MakeStopSignal();
  device.Input({9, 1, 1, 1});  // the other input collection: not the notify handle's
  device.Input({7, 1, 2, 3, 4, 5, 6, 7});
  Bytes report(8);
  const ReadResult read = notify->ReadInput(report, *stop);
  EXPECT_EQ(read.status, ReadStatus::kOk);
  EXPECT_EQ(report, (Bytes{7, 1, 2, 3, 4, 5, 6, 7}));

  device.Destroy();
  // With the device destroyed its hidraw node goes away, so a read ends in kError and a feature
  // send fails.
  EXPECT_EQ(notify->ReadInput(report, *stop).status, ReadStatus::kError);
  EXPECT_FALSE(cmd->SetFeature(sent));
}

}  // namespace
}  // namespace nimbrel
