/*
 * Watches udev for hidraw and USB device events on a worker thread and turns them into arrivals
 * and removals for a callback. DeviceMonitor::Start opens a netlink monitor and an eventfd; Run
 * polls both; Receive drains every waiting event, reads it into a Uevent and passes it to
 * DeviceChangeTracker::Take. Take drops events that do not count, works out vendor and product
 * ids, and keeps each added syspath so its removal reports the same device. Stop writes the
 * eventfd to wake the thread and joins it, and the destructor calls Stop before it releases the
 * udev handles.
 */
#include "platform/device_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/log.h"
#include "platform/uevent_ids.h"

namespace nimbrel {
namespace {

// Room for a burst of events while the callback runs (the kernel drops what
// does not fit). Raised above the default only where the process may.
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;

// libudev gives null for a missing value; an empty string instead lets comparisons such as
// subsystem == "usb" skip null checks.
std::string Text(const char* s) { return s ? s : ""; }

std::string Property(udev_device* dev, const char* key) { return Text(udev_device_get_property_value(dev, key)); }

Uevent ReadUevent(udev_device* dev) {
  Uevent e;
  e.action = Text(udev_device_get_action(dev));
  e.subsystem = Text(udev_device_get_subsystem(dev));
  e.devtype = Text(udev_device_get_devtype(dev));
  e.syspath = Text(udev_device_get_syspath(dev));
  // Only usb events carry PRODUCT and the ID_ properties; a hidraw event's ids come from its
  // parent hid device, which is read only on add.
  if (e.subsystem == "usb") {
    e.product = Property(dev, "PRODUCT");
    e.vendor_id = Property(dev, "ID_VENDOR_ID");
    e.model_id = Property(dev, "ID_MODEL_ID");
  } else if (e.subsystem == "hidraw" && e.action == "add") {
    // The parent is read from sysfs; after a quick unplug it may be gone
    // already, and the tracker falls back to the ids in the path.
    if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr)) {
      e.parent_hid_id = Property(hid, "HID_ID");
    }
  }
  return e;
}

// Tries the most direct source first: for usb, PRODUCT, then the ID_VENDOR_ID and ID_MODEL_ID
// pair; for hidraw, the parent's HID_ID, then the ids found in the syspath.
std::optional<UsbId> OwnIds(const Uevent& e) {
  if (e.subsystem == "usb") {
    if (auto ids = ParseUsbProduct(e.product)) return ids;
    return ParseUsbIdPair(e.vendor_id, e.model_id);
  }
  if (auto ids = ParseHidId(e.parent_hid_id)) return ids;
  return HidIdsFromDevpath(e.syspath);
}

// USB interfaces and hidraw nodes under a USB interface are left out, so one plug yields one
// change.
bool Counts(const Uevent& e) {
  if (e.subsystem == "usb") return e.devtype == "usb_device";
  if (e.subsystem == "hidraw") return !DevpathUnderUsbInterface(e.syspath);
  return false;
}

}  // namespace

// DeviceMatchText gives the part before the second '#'; the syspath follows it unchanged.
std::string DeviceChangeName(UsbId id, std::string_view syspath) {
  std::string name = DeviceMatchText(id.vid, id.pid);
  name += '#';
  name += syspath;
  return name;
}

DeviceChangeTracker::DeviceChangeTracker(std::function<bool(const std::string&)> present)
    : present_(std::move(present)) {
  // The default test only asks whether the syspath still exists in the file system.
  if (!present_) present_ = [](const std::string& syspath) { return ::access(syspath.c_str(), F_OK) == 0; };
}

// Forgets every entry whose syspath is gone first. If none went and fewer than kKnownLimit remain,
// it returns without a log line. Otherwise it evicts the lowest order until the map is below
// kKnownLimit, leaving room for the add that follows. With 256 entries all still present, one is
// evicted and the log reads 256 known, 1 forgotten.
void DeviceChangeTracker::MakeRoom() {
  const std::size_t before = added_.size();
  std::erase_if(added_, [this](const auto& entry) { return !present_(entry.first); });
  if (added_.size() == before && before < kKnownLimit) return;
  while (added_.size() >= kKnownLimit) {
    const auto oldest = std::min_element(added_.begin(), added_.end(), [](const auto& a, const auto& b) {
      return a.second.order < b.second.order;
    });
    added_.erase(oldest);
  }
  g_pfnLog("DeviceMonitor: %zu devices known, %zu forgotten (their removal was not seen)", before,
           before - added_.size());
}

std::optional<DeviceChange> DeviceChangeTracker::Take(const Uevent& e) {
  const bool add = e.action == "add";
  // Anything but add or remove, such as change or bind, and any device that does not count, gives
  // no change.
  if ((!add && e.action != "remove") || !Counts(e)) return std::nullopt;
  if (e.syspath.empty()) {
    g_pfnLog("DeviceMonitor: %s of %s without a path, ignored", e.action.c_str(), e.subsystem.c_str());
    return std::nullopt;
  }
  // A remove of a kept path reports the ids stored at its add and drops the entry; an unknown
  // remove falls through and takes its ids from its own properties.
  if (!add) {
    if (auto it = added_.find(e.syspath); it != added_.end()) {
      DeviceChange change = std::move(it->second.change);
      added_.erase(it);
      change.arrived = false;
      return change;
    }
  }
  const std::optional<UsbId> ids = OwnIds(e);
  if (!ids) {
    g_pfnLog("DeviceMonitor: %s of %s without vendor and product id, ignored", e.action.c_str(), e.syspath.c_str());
    return std::nullopt;
  }
  DeviceChange change{add, *ids, DeviceChangeName(*ids, e.syspath), e.syspath};
  // An "add" again without a "remove" between (one was lost) replaces what
  // was kept.
  if (add) {
    // The sweep runs only from kSweepFrom entries and for a new path; a repeated add overwrites in
    // place and cannot grow the map. next_order_ rises with each add, so the oldest entry has the
    // smallest order.
    if (added_.size() >= kSweepFrom && added_.count(e.syspath) == 0) MakeRoom();
    added_[e.syspath] = Known{change, next_order_++};
  }
  return change;
}

DeviceMonitor::DeviceMonitor(DeviceChangeCallback callback, DeviceMonitorOptions options)
    : callback_(std::move(callback)), options_(std::move(options)) {}

// Stop comes first so the thread no longer uses monitor_ or stop_fd_ when they are released.
DeviceMonitor::~DeviceMonitor() {
  Stop();
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

bool DeviceMonitor::Start() {
  // A second Start is refused while a thread runs or a monitor is open.
  if (thread_.joinable() || monitor_) return false;
  udev_ = udev_new();
  if (!udev_) {
    g_pfnLog("DeviceMonitor: udev_new failed");
    return false;
  }
  // Without udevd the "udev" source can be made but never hears anything.
  const bool udevd = ::access(options_.udev_control.c_str(), F_OK) == 0;
  if (udevd) {
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) source_ = "udev";
  }
  if (!monitor_) {
    monitor_ = udev_monitor_new_from_netlink(udev_, "kernel");
    if (monitor_) source_ = "kernel";
  }
  if (!monitor_) {
    g_pfnLog("DeviceMonitor: no udev monitor, errno=%d", errno);
    return false;
  }
  // hidraw is matched for any devtype, usb only as usb_device; on failure the monitor is released
  // and source_ cleared, so source() stays empty.
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    g_pfnLog("DeviceMonitor: cannot receive on the %s source, errno=%d", source_.c_str(), errno);
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    source_.clear();
    return false;
  }
  udev_monitor_set_receive_buffer_size(monitor_, kReceiveBufferBytes);  // best effort
  // The eventfd is the thread's wake-up: a write from Stop makes it readable.
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd_ < 0) {
    g_pfnLog("DeviceMonitor: eventfd failed, errno=%d", errno);
    return false;
  }
  g_pfnLog("DeviceMonitor: %s source", source_.c_str());
  // The thread starts only once both descriptors are valid, since Run polls both.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void DeviceMonitor::Stop() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  // Any nonzero count makes the eventfd readable; Run returns on seeing it, and join waits for
  // that return.
  [[maybe_unused]] const ssize_t n = ::write(stop_fd_, &one, sizeof one);
  thread_.join();
}

void DeviceMonitor::Run() {
  pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  for (;;) {
    // With no timeout the thread sleeps until an event or the stop signal arrives; EINTR restarts
    // the wait.
    const int rc = ::poll(fds, 2, -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      g_pfnLog("DeviceMonitor: poll failed, errno=%d", errno);
      return;
    }
    // The stop signal is checked before events, so once Stop has written, events still waiting are
    // not delivered.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      Receive();
    } else if (fds[0].revents != 0) {
      g_pfnLog("DeviceMonitor: monitor socket failed (revents=0x%x)", fds[0].revents);
      return;
    }
  }
}

void DeviceMonitor::Receive() {
  // The socket does not block: take everything that waits.
  for (;;) {
    // errno is reset so that an ENOBUFS seen after a null return comes from this receive.
    errno = 0;
    udev_device* dev = udev_monitor_receive_device(monitor_);
    if (!dev) {
      if (errno == ENOBUFS) g_pfnLog("DeviceMonitor: events lost, the receive buffer was full");
      return;
    }
    const Uevent event = ReadUevent(dev);
    // Uevent keeps its own strings, so the device can be released before the tracker runs.
    udev_device_unref(dev);
    if (auto change = tracker_.Take(event)) {
      g_pfnLog("DeviceMonitor: %s %s", change->arrived ? "add" : "remove", change->name.c_str());
      // Runs on the monitor thread, once for each change Take reports.
      if (callback_) callback_(*change);
    }
  }
}

}  // namespace nimbrel
