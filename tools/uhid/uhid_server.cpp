/*
 * Exposes one virtual device as a kernel HID device through the uhid character device. Create()
 * opens the path, sends UHID_CREATE2 with the device's report descriptor and ids, opens a handle
 * per collection and starts threads: one answers the kernel's get and set feature requests, and
 * one per collection with input forwards input reports as UHID_INPUT2. Every thread writes through
 * Send(), whose mutex serializes writes to the shared descriptor. Destroy() sends UHID_DESTROY,
 * unplugs the virtual device, signals the stop signal and joins the threads before closing the
 * descriptor; the destructor calls it.
 */
#include "uhid_server.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>

#include "base/log.h"
#include "devices/virtual/virtual_report_descriptor.h"

namespace nimbrel {
namespace {

// The value of BUS_USB from linux/input.h, so the kernel reports the device as attached over USB.
constexpr std::uint16_t kBusUsb = 0x03;

}  // namespace

UhidServer::UhidServer(std::shared_ptr<VirtualDevice> device, std::string uhid_path)
    : device_(std::move(device)), uhid_path_(std::move(uhid_path)) {}

UhidServer::~UhidServer() { Destroy(); }

// Returns 0 or an errno value; while already created it returns 0 at once.
int UhidServer::Create() {
  if (fd_ >= 0) return 0;
  const std::vector<std::uint8_t> descriptor = BuildReportDescriptor(*device_);
  uhid_event ev{};
  // rd_data is a fixed array inside the event; the check comes before open so a rejected
  // descriptor leaves nothing open.
  if (descriptor.size() > sizeof ev.u.create2.rd_data) {
    g_pfnLog("uhid %s: report descriptor of %zu bytes is too long", device_->name().c_str(), descriptor.size());
    return EINVAL;
  }
  const int fd = ::open(uhid_path_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    g_pfnLog("uhid %s: open %s failed, err=%d", device_->name().c_str(), uhid_path_.c_str(), err);
    return err;
  }
  fd_ = fd;

  // HID_NAME is the product string: a uhid device has no USB parent whose
  // product attribute could be read.
  ev.type = UHID_CREATE2;
  // snprintf cuts each string to fit its fixed field and always ends it with a NUL.
  std::snprintf(reinterpret_cast<char*>(ev.u.create2.name), sizeof ev.u.create2.name, "%s",
                device_->product_string().c_str());
  std::snprintf(reinterpret_cast<char*>(ev.u.create2.phys), sizeof ev.u.create2.phys, "nimbrel-uhid/%s",
                device_->name().c_str());
  std::snprintf(reinterpret_cast<char*>(ev.u.create2.uniq), sizeof ev.u.create2.uniq, "%s", device_->name().c_str());
  ev.u.create2.rd_size = static_cast<std::uint16_t>(descriptor.size());
  ev.u.create2.bus = kBusUsb;
  ev.u.create2.vendor = device_->vendor_id();
  ev.u.create2.product = device_->product_id();
  std::memcpy(ev.u.create2.rd_data, descriptor.data(), descriptor.size());

  // The virtual device is present again (after an unplug) before the kernel
  // announces it, so that the first request finds it.
  device_->Plug();
  // One handle per collection, indexed as in Collections(); a null handle keeps its place so the
  // indices still match.
  handles_.clear();
  for (std::size_t c = 0; c < device_->Collections().size(); ++c) {
    handles_.push_back(device_->OpenCollection(static_cast<int>(c)));
  }
  // A fresh stop signal each time, since Destroy() signalled the previous one.
  stop_ = MakeStopSignal();
  if (!Send(&ev, sizeof ev)) {
    // When the write set no errno, as with a short write, EIO is returned.
    const int err = errno ? errno : EIO;
    g_pfnLog("uhid %s: UHID_CREATE2 failed, err=%d", device_->name().c_str(), err);
    // No thread has started yet, so closing here needs no join.
    handles_.clear();
    ::close(fd_);
    fd_ = -1;
    return err;
  }
  // Threads start only after the create event went out and all of them capture this, so the server
  // must outlive them; Destroy() joins them.
  threads_.emplace_back([this] { ServeRequests(); });
  for (std::size_t c = 0; c < handles_.size(); ++c) {
    if (handles_[c] && device_->Collections()[c].input_length > 0) {
      // A collection without input, or whose handle did not open, gets no forwarding thread.
      threads_.emplace_back([this, c] { ForwardInput(static_cast<int>(c), handles_[c].get()); });
    }
  }
  return 0;
}

void UhidServer::Destroy() {
  // Does nothing when not created, so the destructor can follow an explicit Destroy().
  if (fd_ < 0) return;
  uhid_event ev{};
  ev.type = UHID_DESTROY;
  // Teardown goes on whatever the write returns.
  Send(&ev, sizeof ev);
  // The virtual device goes too: input readers wake, and its memory stays
  // for the next Create().
  device_->Unplug();
  // Wakes the poll in ServeRequests and the waits in ReadInput, so the joins return.
  stop_->Signal();
  for (auto& t : threads_) t.join();
  threads_.clear();
  handles_.clear();
  ::close(fd_);
  fd_ = -1;
}

// True only when all size bytes went out in one write; the mutex keeps events from the request
// thread and the input threads from interleaving.
bool UhidServer::Send(const void* event, std::size_t size) {
  std::lock_guard lock(write_mutex_);
  return ::write(fd_, event, size) == static_cast<ssize_t>(size);
}

// Returns the first collection with a feature report of this report id, or -1, which the callers
// answer with EIO.
int UhidServer::CollectionOfFeature(std::uint8_t report_id) const {
  const auto& infos = device_->Collections();
  for (std::size_t c = 0; c < infos.size(); ++c) {
    if (infos[c].feature_length > 0 && device_->Spec(static_cast<int>(c)).report_id == report_id) {
      return static_cast<int>(c);
    }
  }
  return -1;
}

void UhidServer::ServeRequests() {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_->Fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    // An error or hangup on the uhid descriptor ends the thread without waiting for stop.
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    uhid_event ev{};
    if (::read(fd_, &ev, sizeof ev) <= 0) return;

    if (ev.type == UHID_GET_REPORT) {
      const uhid_get_report_req& req = ev.u.get_report;
      uhid_event reply{};
      reply.type = UHID_GET_REPORT_REPLY;
      reply.u.get_report_reply.id = req.id;
      // Only feature reports are served; a request for an input or output report finds no
      // collection.
      const int c = req.rtype == UHID_FEATURE_REPORT ? CollectionOfFeature(req.rnum) : -1;
      HidDevice* handle = c >= 0 ? handles_[c].get() : nullptr;
      if (!handle) {
        reply.u.get_report_reply.err = EIO;
      } else {
        // The reply carries the report id first, as the caller's buffer does.
        const int length = device_->Collections()[c].feature_length;
        // The span covers feature_length bytes of the reply; for report id 5 and feature length 8,
        // eight bytes starting with 5 go back.
        std::span<std::uint8_t> data(reply.u.get_report_reply.data, static_cast<std::size_t>(length));
        data[0] = req.rnum;
        if (handle->GetFeature(data)) {
          reply.u.get_report_reply.size = static_cast<std::uint16_t>(length);
        } else {
          // A LastError of 0 becomes EIO, so a failed read is never answered as success.
          reply.u.get_report_reply.err = static_cast<std::uint16_t>(handle->LastError() ? handle->LastError() : EIO);
        }
      }
      // gets_ and sets_ count every answered request, failed ones included.
      ++gets_;
      Send(&reply, sizeof reply);
    } else if (ev.type == UHID_SET_REPORT) {
      const uhid_set_report_req& req = ev.u.set_report;
      uhid_event reply{};
      reply.type = UHID_SET_REPORT_REPLY;
      reply.u.set_report_reply.id = req.id;
      const int c = req.rtype == UHID_FEATURE_REPORT ? CollectionOfFeature(req.rnum) : -1;
      HidDevice* handle = c >= 0 ? handles_[c].get() : nullptr;
      // req.size is capped at the data array's length so the span cannot reach past it; an empty
      // report is answered with EIO.
      const std::size_t size = std::min<std::size_t>(req.size, UHID_DATA_MAX);
      if (!handle || size == 0) {
        reply.u.set_report_reply.err = EIO;
      } else if (!handle->SetFeature(std::span<const std::uint8_t>(req.data, size))) {
        reply.u.set_report_reply.err = static_cast<std::uint16_t>(handle->LastError() ? handle->LastError() : EIO);
      }
      ++sets_;
      Send(&reply, sizeof reply);
    }
    // UHID_START/STOP/OPEN/CLOSE/OUTPUT need no answer; output reports (the
    // keyboard lights) have nothing to reach in the virtual devices.
  }
}

void UhidServer::ForwardInput(int collection, HidDevice* handle) {
  // Sized to the collection's input length; ReadInput blocks until a report arrives or stop_ is
  // signalled.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(device_->Collections()[collection].input_length));
  for (;;) {
    const ReadResult r = handle->ReadInput(buffer, *stop_);
    // Any status other than kOk, a stop included, ends the thread.
    if (r.status != ReadStatus::kOk) return;
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    // Capped at UHID_DATA_MAX, the size of the event's data array.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(r.length), UHID_DATA_MAX);
    ev.u.input2.size = static_cast<std::uint16_t>(n);
    std::memcpy(ev.u.input2.data, buffer.data(), n);
    // A failed write is only logged; the loop goes on with the next report.
    if (!Send(&ev, sizeof ev)) {
      g_pfnLog("uhid %s: UHID_INPUT2 failed, err=%d", device_->name().c_str(), errno);
    }
  }
}

}  // namespace nimbrel
