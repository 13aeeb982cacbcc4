/*
 * Opens HID top-level collections on Linux hidraw nodes and hands each one out as a HidDevice
 * handle. Open lists the nodes, parses the descriptor of each node whose ids match, and picks the
 * first collection with the wanted usage page and usage. It reuses an already-open descriptor for
 * that node through open_nodes_, weak pointers keyed by node identity and guarded by mutex_. Every
 * handle holds the node's SharedNode, so the descriptor closes when the last handle goes. All
 * system calls go through HidrawNodeOps, which returns counts or -errno, and refused_ keeps, per
 * vendor and product id, whether the last Open met only permission refusals.
 */
#include "platform/hidraw_access.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/log.h"

namespace nimbrel {

// Failure comes back as the negated errno in the same int, so HidrawAccess::Open can tell EACCES
// or EPERM apart from other errors.
int HidrawNodeOps::Open(const std::string& devnode) {
  // Non-blocking: a read after poll() must not hang when another reader of
  // the same node took the report first.
  const int fd = ::open(devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  return fd >= 0 ? fd : -errno;
}

void HidrawNodeOps::Close(int fd) { ::close(fd); }

// The request code carries the span's size, so the whole span, report id byte first, is sent; the
// result is the ioctl's count or -errno.
int HidrawNodeOps::SetFeature(int fd, std::span<const std::uint8_t> report) {
  const int n = ::ioctl(fd, HIDIOCSFEATURE(report.size()), report.data());
  return n >= 0 ? n : -errno;
}

// The kernel may answer with fewer bytes than asked; HidrawDevice::GetFeature checks the count.
int HidrawNodeOps::GetFeature(int fd, std::span<std::uint8_t> report) {
  const int n = ::ioctl(fd, HIDIOCGFEATURE(report.size()), report.data());
  return n >= 0 ? n : -errno;
}

ssize_t HidrawNodeOps::Read(int fd, std::span<std::uint8_t> buffer) {
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  return n >= 0 ? n : -errno;
}

// Holds one node descriptor and the ops that opened it, so the same ops close it when the last
// shared_ptr goes; copying is deleted so the descriptor is closed once.
struct HidrawAccess::SharedNode {
  SharedNode(std::shared_ptr<HidrawNodeOps> node_ops, int node_fd) : ops(std::move(node_ops)), fd(node_fd) {}
  ~SharedNode() { ops->Close(fd); }
  SharedNode(const SharedNode&) = delete;
  SharedNode& operator=(const SharedNode&) = delete;

  std::shared_ptr<HidrawNodeOps> ops;
  const int fd;
};

namespace {

// The largest report hidraw hands out.
constexpr std::size_t kMaxInputReport = 16384;

// One (node, collection) handle. filter_input_ is set only when the collection uses report ids and
// the node carries more than one collection: reads on a shared node can then return other
// collections' reports, told apart by their first byte.
class HidrawDevice final : public HidDevice {
 public:
  HidrawDevice(std::shared_ptr<HidrawAccess::SharedNode> node, HidCollectionInfo info, std::string product,
               bool uses_report_ids, std::vector<std::uint8_t> input_ids, bool node_shared_by_collections)
      : node_(std::move(node)),
        info_(std::move(info)),
        product_(std::move(product)),
        uses_report_ids_(uses_report_ids),
        input_ids_(std::move(input_ids)),
        filter_input_(uses_report_ids && node_shared_by_collections) {}

  const HidCollectionInfo& Info() const override { return info_; }

  bool SetFeature(std::span<const std::uint8_t> report) override {
    // An empty span has no report id byte, so it is refused with EINVAL before any ioctl.
    if (report.empty()) return Failed(EINVAL);
    const int n = node_->ops->SetFeature(node_->fd, report);
    return n < 0 ? Failed(-n) : true;
  }

  bool GetFeature(std::span<std::uint8_t> report) override {
    if (report.empty()) return Failed(EINVAL);
    const int n = node_->ops->GetFeature(node_->fd, report);
    if (n < 0) return Failed(-n);
    // Example: 65 bytes asked, 9 returned: bytes 9 to 64 are zeroed and the call fails with EIO.
    if (static_cast<std::size_t>(n) < report.size()) {
      // A short answer would leave stale bytes looking like data.
      g_pfnLog("hidraw: short feature report %02x from %s: %d of %zu bytes", report[0], info_.node.c_str(), n,
               report.size());
      std::fill(report.begin() + n, report.end(), std::uint8_t{0});
      return Failed(EIO);
    }
    return true;
  }

  std::string ProductString() override { return product_; }

  ReadResult ReadInput(std::span<std::uint8_t> buffer, const StopSignal& stop) override {
    if (buffer.empty()) return {ReadStatus::kError, 0, EINVAL};
    // Reads go into the largest size so the kernel never cuts a report; the copy below cuts it to
    // the caller's buffer instead.
    std::vector<std::uint8_t> report(kMaxInputReport);
    // The first look does not wait: a report found by it was there at once.
    bool first = true;
    for (;;) {
      if (stop.Signalled()) return {ReadStatus::kStopped, 0, 0};
      pollfd fds[2] = {{node_->fd, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
      // Without a stop descriptor the flag is looked at every 100 ms.
      const int ready = ::poll(fds, 2, first ? 0 : stop.Fd() >= 0 ? -1 : 100);
      // Taken before first is cleared and returned as the result's last field: true only for a
      // report found by the non-waiting look.
      const bool at_once = first;
      first = false;
      // A timeout goes back to the stop check; after the first look it starts the waiting poll.
      if (ready == 0) continue;
      if (ready < 0) {
        if (errno == EINTR) continue;
        return ReadFailed(errno);
      }
      if (fds[1].revents != 0 || stop.Signalled()) return {ReadStatus::kStopped, 0, 0};
      // An error or hang-up on the node, as when the device is unplugged, is reported as ENODEV.
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return ReadFailed(ENODEV);
      if (!(fds[0].revents & POLLIN)) continue;
      const ssize_t n = node_->ops->Read(node_->fd, report);
      // The node is non-blocking: EAGAIN means another reader took the report after poll, so
      // waiting resumes.
      if (n == -EAGAIN || n == -EINTR) continue;
      if (n < 0) return ReadFailed(static_cast<int>(-n));
      // An end of file is taken as the device being gone.
      if (n == 0) return ReadFailed(ENODEV);
      const auto length = static_cast<std::size_t>(n);
      if (filter_input_ && std::find(input_ids_.begin(), input_ids_.end(), report[0]) == input_ids_.end()) {
        continue;  // a report of another collection of this node
      }
      // Without report ids hidraw hands the bare report; the callers expect
      // the id byte (0) first, as for every other report.
      std::size_t stored = 0;
      // Example without ids: an 8-byte report into a 64-byte buffer gives buffer[0] = 0, bytes 1
      // to 8 filled, stored 9; a 1-byte buffer gets only the 0 and stored 1.
      if (uses_report_ids_) {
        stored = std::min(length, buffer.size());
        std::copy_n(report.begin(), stored, buffer.begin());
      } else {
        buffer[0] = 0;
        stored = 1 + std::min(length, buffer.size() - 1);
        std::copy_n(report.begin(), stored - 1, buffer.begin() + 1);
      }
      return {ReadStatus::kOk, static_cast<int>(stored), 0, at_once};
    }
  }

  int LastError() const override { return last_error_; }

 private:
  // Records the errno for LastError and gives false, so feature calls can return through it.
  bool Failed(int error) {
    last_error_ = error;
    return false;
  }
  ReadResult ReadFailed(int error) {
    last_error_ = error;
    return {ReadStatus::kError, 0, error};
  }

  std::shared_ptr<HidrawAccess::SharedNode> node_;
  HidCollectionInfo info_;
  std::string product_;
  bool uses_report_ids_;
  std::vector<std::uint8_t> input_ids_;
  bool filter_input_;
  int last_error_ = 0;
};

// An empty filter accepts every collection whose usage page and usage match.
bool Matches(const HidCollectionInfo& info, std::uint16_t usage_page, std::uint16_t usage, const HidFilter& filter) {
  return info.usage_page == usage_page && info.usage == usage && (!filter || filter(info));
}

}  // namespace

// A null ops means the real system calls.
HidrawAccess::HidrawAccess(HidrawPaths paths, std::shared_ptr<HidrawNodeOps> ops)
    : paths_(std::move(paths)), ops_(ops ? std::move(ops) : std::make_shared<HidrawNodeOps>()) {}

HidrawAccess::~HidrawAccess() = default;

std::unique_ptr<HidDevice> HidrawAccess::Open(std::uint16_t usage_page, std::uint16_t usage,
                                              std::string_view match_text, const HidFilter& filter,
                                              std::string_view role) {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  if (!ParseMatchText(match_text, vendor_id, product_id)) {
    g_pfnLog("hidraw: bad match text %.*s", static_cast<int>(match_text.size()), match_text.data());
    return nullptr;
  }
  bool refused = false;
  std::unique_ptr<HidDevice> device;
  for (const auto& node : EnumerateHidrawNodes(paths_)) {
    if (node.vendor_id != vendor_id || node.product_id != product_id) continue;
    std::vector<HidTopLevelCollection> parsed;
    // parsed comes from the same parse as infos, so it->collection_index indexes it directly for
    // uses_report_ids and input ids.
    const auto infos = NodeCollections(node, &parsed);
    const auto it = std::find_if(infos.begin(), infos.end(),
                                 [&](const HidCollectionInfo& info) { return Matches(info, usage_page, usage, filter); });
    if (it == infos.end()) continue;

    // Lookup and insertion share the lock so two Opens of the same node end with one descriptor.
    std::lock_guard lock(mutex_);
    // Empty when the node was never opened or all its handles are gone.
    std::shared_ptr<SharedNode> shared = open_nodes_[node.identity].lock();
    if (!shared) {
      const int fd = ops_->Open(node.devnode);
      // A refusal is remembered and the search goes on to later nodes with the same ids.
      if (fd == -EACCES || fd == -EPERM) {
        g_pfnLog("hidraw: no permission to open %s (%04x:%04x, %.*s); install the udev rule 70-nimbrel.rules "
                 "in /etc/udev/rules.d or /lib/udev/rules.d, then plug the device in again",
                 node.devnode.c_str(), vendor_id, product_id, static_cast<int>(role.size()), role.data());
        refused = true;
        continue;
      }
      if (fd < 0) {
        g_pfnLog("hidraw: cannot open %s, err=%d (%s)", node.devnode.c_str(), -fd, std::strerror(-fd));
        continue;
      }
      shared = std::make_shared<SharedNode>(ops_, fd);
      open_nodes_[node.identity] = shared;
    }
    g_pfnLog("hidraw: %s collection %d (%04x:%04x, page %04x usage %04x, input %d, feature %d) open as %.*s",
             node.devnode.c_str(), it->collection_index, vendor_id, product_id, it->usage_page, it->usage,
             it->input_length, it->feature_length, static_cast<int>(role.size()), role.data());
    const auto& collection = parsed[static_cast<std::size_t>(it->collection_index)];
    device = std::make_unique<HidrawDevice>(std::move(shared), *it, node.product, collection.uses_report_ids,
                                            collection.InputReportIds(), parsed.size() > 1);
    break;
  }
  std::lock_guard lock(mutex_);
  // Dead entries are pruned after every Open; refused_ is true only when nothing opened and at
  // least one node refused permission.
  std::erase_if(open_nodes_, [](const auto& entry) { return entry.second.expired(); });
  refused_[{vendor_id, product_id}] = !device && refused;
  return device;
}

// Looks through descriptors only, without opening any node.
bool HidrawAccess::IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                             const HidFilter& filter) {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  if (!ParseMatchText(match_text, vendor_id, product_id)) return false;
  for (const auto& node : EnumerateHidrawNodes(paths_)) {
    if (node.vendor_id != vendor_id || node.product_id != product_id) continue;
    for (const auto& info : NodeCollections(node)) {
      if (Matches(info, usage_page, usage, filter)) return true;
    }
  }
  return false;
}

// False when the match text does not parse or no Open for those ids has run.
bool HidrawAccess::Refused(std::string_view match_text) const {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  if (!ParseMatchText(match_text, vendor_id, product_id)) return false;
  std::lock_guard lock(mutex_);
  const auto it = refused_.find({vendor_id, product_id});
  return it != refused_.end() && it->second;
}

std::vector<HidCollectionInfo> HidrawAccess::Collections() const {
  std::vector<HidCollectionInfo> all;
  for (const auto& node : EnumerateHidrawNodes(paths_)) {
    auto infos = NodeCollections(node);
    all.insert(all.end(), infos.begin(), infos.end());
  }
  return all;
}

// Gives 0 when the node opens, else the positive errno; the descriptor is closed again at once.
int HidrawAccess::ProbeAccess(const std::string& devnode) const {
  const int fd = ops_->Open(devnode);
  if (fd < 0) return -fd;
  ops_->Close(fd);
  return 0;
}

}  // namespace nimbrel
