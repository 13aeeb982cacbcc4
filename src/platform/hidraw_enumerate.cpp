/*
 * Lists hidraw nodes, reads each one's ids, names and report descriptor from sysfs, and turns a
 * node's descriptor into collection descriptions. EnumerateHidrawNodes takes node places from
 * libudev for the real /sys, or by walking <sysfs>/class/hidraw under another root, and sorts them
 * by number. It then fills each HidrawNode from the HID device's uevent, the USB parent's product
 * file and the report_descriptor attribute. NodeCollections parses that descriptor and numbers the
 * collections by position, the index callers use into the parsed list.
 */
#include "platform/hidraw_enumerate.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <memory>
#include <optional>

#include "base/log.h"
#include "platform/uevent_ids.h"

namespace nimbrel {
namespace fs = std::filesystem;
namespace {

// Where a node sits, before any of its attributes are read.
struct NodePlace {
  fs::path syspath;
  std::string devnode;
};

// Strips trailing newlines, carriage returns and spaces, as sysfs values end in a newline.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// sysfs attributes claim a size of 4096 (or 0) whatever they hold, so they
// are read until end of file, up to `limit` bytes.
std::optional<std::vector<std::uint8_t>> ReadAttribute(const fs::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> data(limit);
  std::size_t done = 0;
  bool ok = true;
  // Stops at end of file, on an error or at the limit; EINTR is retried, and a file of the limit
  // or longer yields exactly limit bytes.
  while (done < limit) {
    const ssize_t n = ::read(fd, data.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A read error drops everything, even bytes already read.
  if (!ok) return std::nullopt;
  data.resize(done);
  return data;
}

// Attribute text up to 16 KiB, trailing whitespace trimmed; nothing when the file cannot be opened
// or read.
std::optional<std::string> ReadText(const fs::path& path) {
  // Attribute files are small; anything beyond is not what we look for.
  auto bytes = ReadAttribute(path, 16 * 1024);
  if (!bytes) return std::nullopt;
  return Trimmed(std::string(bytes->begin(), bytes->end()));
}

// KEY=value lines of a uevent file.
std::optional<std::string> UeventValue(const std::string& uevent, std::string_view key) {
  std::size_t pos = 0;
  while (pos < uevent.size()) {
    std::size_t end = uevent.find('\n', pos);
    if (end == std::string::npos) end = uevent.size();
    const std::string_view line(uevent.data() + pos, end - pos);
    // The key must be followed by '=': "HID_ID" does not match "HID_IDX=1", and "HID_NAME=Foo"
    // gives "Foo"; a last line without a newline is still checked.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      return std::string(line.substr(key.size() + 1));
    }
    pos = end + 1;
  }
  return std::nullopt;
}

// The USB device is a parent of the HID device (interface, then device);
// it is the first folder up that has both idVendor and product. Stops at
// the sysfs root, so a fake tree is never left.
std::optional<std::string> UsbProduct(const fs::path& hid_device, const fs::path& sysfs_root) {
  std::error_code ec;
  // Both paths are canonical so the stop test at the root holds through symlinks.
  const fs::path root = fs::weakly_canonical(sysfs_root, ec);
  fs::path dir = fs::weakly_canonical(hid_device, ec);
  if (ec) return std::nullopt;
  // At most four parents are visited, and the walk stops on reaching the sysfs root.
  for (int level = 0; level < 4 && dir.has_parent_path() && dir != root; ++level) {
    dir = dir.parent_path();
    if (fs::exists(dir / "idVendor", ec) && fs::exists(dir / "product", ec)) {
      // The first folder with both files decides: an empty or unreadable product gives nothing,
      // and the caller falls back to HID_NAME.
      if (auto product = ReadText(dir / "product"); product && !product->empty()) return product;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// One overload per libudev type, so each unique_ptr calls the matching unref.
struct UdevDeleter {
  void operator()(udev* p) const { udev_unref(p); }
  void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
  void operator()(udev_device* p) const { udev_device_unref(p); }
};

// libudev knows the device node names udev gave, so it lists the real
// system's nodes; a fake tree is walked directly.
std::optional<std::vector<NodePlace>> ListWithUdev() {
  // Nothing on any setup failure, so the caller walks the tree instead.
  std::unique_ptr<udev, UdevDeleter> context(udev_new());
  if (!context) return std::nullopt;
  std::unique_ptr<udev_enumerate, UdevDeleter> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return std::nullopt;
  }
  std::vector<NodePlace> places;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    const char* syspath = udev_list_entry_get_name(entry);
    std::unique_ptr<udev_device, UdevDeleter> device(udev_device_new_from_syspath(context.get(), syspath));
    if (!device) continue;
    const char* devnode = udev_device_get_devnode(device.get());
    // Entries without a device node are skipped.
    if (!devnode) continue;
    places.push_back({syspath, devnode});
  }
  return places;
}

// The device node is DEVNAME from the node's uevent, else the folder name, under dev_root; a
// folder that cannot be listed gives an empty list.
std::vector<NodePlace> ListInTree(const HidrawPaths& paths) {
  std::vector<NodePlace> places;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(paths.sysfs_root / "class" / "hidraw", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("hidraw", 0) != 0) continue;
    std::string devname = name;
    if (auto uevent = ReadText(entry.path() / "uevent")) {
      if (auto value = UeventValue(*uevent, "DEVNAME")) devname = *value;
    }
    places.push_back({entry.path(), (paths.dev_root / devname).string()});
  }
  return places;
}

// hidraw10 after hidraw9.
bool NodeOrder(const NodePlace& a, const NodePlace& b) {
  // Shorter names sort first, so "hidraw9" (7 characters) comes before "hidraw10" (8); names of
  // equal length compare as text.
  const std::string na = a.syspath.filename().string();
  const std::string nb = b.syspath.filename().string();
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

}  // namespace

std::vector<HidrawNode> EnumerateHidrawNodes(const HidrawPaths& paths) {
  std::optional<std::vector<NodePlace>> places;
  // libudev is used only when allowed and the root is exactly "/sys"; its failure falls back to
  // the tree walk.
  if (paths.use_udev && paths.sysfs_root == "/sys") places = ListWithUdev();
  if (!places) places = ListInTree(paths);
  std::sort(places->begin(), places->end(), NodeOrder);

  std::vector<HidrawNode> nodes;
  for (const auto& place : *places) {
    const fs::path hid_device = place.syspath / "device";
    const auto uevent = ReadText(hid_device / "uevent");
    HidrawNode node;
    // A node without a readable uevent or a parsable HID_ID is skipped.
    const auto ids = uevent ? ParseHidId(UeventValue(*uevent, "HID_ID").value_or("")) : std::nullopt;
    if (!ids) {
      g_pfnLog("hidraw: no HID_ID for %s", place.devnode.c_str());
      continue;
    }
    node.vendor_id = ids->vid;
    node.product_id = ids->pid;
    node.devnode = place.devnode;
    node.syspath = place.syspath;
    std::error_code ec;
    // The canonical path of the HID device, which changes when the device is plugged in again; the
    // uncanonical path serves when that fails.
    node.identity = fs::weakly_canonical(hid_device, ec).string();
    if (ec || node.identity.empty()) node.identity = hid_device.string();
    node.hid_name = UeventValue(*uevent, "HID_NAME").value_or("");
    node.product = UsbProduct(hid_device, paths.sysfs_root).value_or(node.hid_name);
    // One byte more than the largest allowed descriptor, so that an
    // oversized one is seen and refused rather than cut.
    if (auto descriptor = ReadAttribute(hid_device / "report_descriptor", kMaxReportDescriptorSize + 1)) {
      node.descriptor = std::move(*descriptor);
    } else {
      // The node is still listed, with an empty descriptor.
      g_pfnLog("hidraw: cannot read the report descriptor of %s, err=%d", place.devnode.c_str(), errno);
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<HidCollectionInfo> NodeCollections(const HidrawNode& node, std::vector<HidTopLevelCollection>* parsed) {
  ReportDescriptorError error;
  auto collections = ParseReportDescriptor(node.descriptor, &error);
  if (!collections) {
    g_pfnLog("hidraw: report descriptor of %s (%04x:%04x) refused: %s at byte %zu", node.devnode.c_str(),
             node.vendor_id, node.product_id, error.text.c_str(), error.offset);
    // Cleared so a reused vector holds no collections of an earlier node.
    if (parsed) parsed->clear();
    return {};
  }
  std::vector<HidCollectionInfo> infos;
  for (std::size_t i = 0; i < collections->size(); ++i) {
    const auto& c = (*collections)[i];
    HidCollectionInfo info;
    info.vendor_id = node.vendor_id;
    info.product_id = node.product_id;
    info.usage_page = c.usage_page;
    info.usage = c.usage;
    info.input_length = c.InputLength();
    info.output_length = c.OutputLength();
    info.feature_length = c.FeatureLength();
    info.node = node.devnode;
    // The position in the parser's list, which HidrawAccess::Open uses to index parsed.
    info.collection_index = static_cast<int>(i);
    infos.push_back(std::move(info));
  }
  if (parsed) *parsed = std::move(*collections);
  return infos;
}

}  // namespace nimbrel
