// Finding hidraw nodes in sysfs. Each node is one HID interface of a device;
// its report descriptor says which top-level collections it carries.
//
// Layout that is read (real sysfs, or a fake tree under another root):
//   <sysfs>/class/hidraw/hidrawN/uevent            DEVNAME=hidrawN
//   <sysfs>/class/hidraw/hidrawN/device/             the HID device (symlink)
//       uevent                                       HID_ID=0003:0000258A:00000028, HID_NAME=...
//       report_descriptor                            the descriptor bytes
//   ... and up the HID device's parents, the USB device with idVendor and product.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/hid/hid_access.h"
#include "devices/hid/report_descriptor.h"

namespace nimbrel {

struct HidrawPaths {
  std::filesystem::path sysfs_root = "/sys";
  std::filesystem::path dev_root = "/dev";
  // Lists the nodes through libudev when the sysfs root is the real one.
  bool use_udev = true;
};

struct HidrawNode {
  std::string devnode;             // "/dev/hidraw3"
  std::filesystem::path syspath;   // <sysfs>/class/hidraw/hidraw3 or the udev syspath
  std::string identity;            // changes when the device is plugged in again
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string hid_name;            // HID_NAME
  std::string product;             // the USB product string, else HID_NAME
  std::vector<std::uint8_t> descriptor;
};

// Every hidraw node with readable ids, in node order. Nodes whose uevent
// cannot be read are skipped with a log line.
std::vector<HidrawNode> EnumerateHidrawNodes(const HidrawPaths& paths);

// The node's top-level collections as HidCollectionInfo; empty, after a log
// line naming the node, when its descriptor is refused. `parsed` receives the
// parser's collections (for the input report ids) when given.
std::vector<HidCollectionInfo> NodeCollections(const HidrawNode& node,
                                               std::vector<HidTopLevelCollection>* parsed = nullptr);

}  // namespace nimbrel
