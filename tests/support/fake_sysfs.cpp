/*
 * Builds, under a temporary folder, a sysfs tree and a dev folder laid out for hidraw enumeration.
 * Add writes one node's USB device attributes, HID device uevent and report descriptor, hidraw
 * uevent, the device and class links, and an empty device file. Remove follows the class link to
 * find the node's folders, then deletes them. sequence_ rises on each Add, so re-adding a node
 * gives its HID folder a new name.
 */
#include "support/fake_sysfs.h"

#include <cstdio>
#include <fstream>

namespace nimbrel::test {
namespace fs = std::filesystem;

FakeSysfs::FakeSysfs() {
  fs::create_directories(sysfs() / "class" / "hidraw");
  fs::create_directories(dev());
}

fs::path FakeSysfs::Add(const FakeHidrawNode& node) {
  char ids[64];
  // sequence_ is taken before it rises: vendor 0x1234, product 0x0016 on the first Add gives
  // "0003:1234:0016.0001".
  std::snprintf(ids, sizeof ids, "0003:%04X:%04X.%04X", node.vendor_id, node.product_id, sequence_++);
  // The port is one above the node number, so hidraw0 sits under usb1/1-1.
  const std::string port = "1-" + std::to_string(node.number + 1);
  const fs::path usb = sysfs() / "devices" / "pci0000:00" / "usb1" / port;
  const fs::path hid = usb / (port + ":1." + std::to_string(node.interface)) / ids;
  const std::string name = "hidraw" + std::to_string(node.number);
  const fs::path raw = hid / "hidraw" / name;
  fs::create_directories(raw);

  char hex[8];
  std::snprintf(hex, sizeof hex, "%04x", node.vendor_id);
  // dir_.Write takes paths relative to the temporary folder's root, hence fs::relative.
  dir_.Write(fs::relative(usb / "idVendor", dir_.path()).string(), std::string(hex) + "\n");
  std::snprintf(hex, sizeof hex, "%04x", node.product_id);
  dir_.Write(fs::relative(usb / "idProduct", dir_.path()).string(), std::string(hex) + "\n");
  if (node.usb_product) dir_.Write(fs::relative(usb / "product", dir_.path()).string(), *node.usb_product + "\n");

  char hid_id[64];
  std::snprintf(hid_id, sizeof hid_id, "HID_ID=0003:%08X:%08X\n", node.vendor_id, node.product_id);
  dir_.Write(fs::relative(hid / "uevent", dir_.path()).string(),
             "DRIVER=hid-generic\n" + std::string(node.write_hid_id ? hid_id : "") + "HID_NAME=" + node.hid_name +
                 "\nHID_PHYS=usb-0000:00:14.0-" + std::to_string(node.number + 1) + "/input0\nMODALIAS=hid:x\n");
  dir_.Write(fs::relative(hid / "report_descriptor", dir_.path()).string(),
             std::string(node.descriptor.begin(), node.descriptor.end()));
  dir_.Write(fs::relative(raw / "uevent", dir_.path()).string(),
             "MAJOR=243\nMINOR=" + std::to_string(node.number) + "\nDEVNAME=" + name + "\n");
  // The link is resolved from the raw folder, so "../.." reaches the HID device folder.
  fs::create_directory_symlink("../..", raw / "device");
  fs::create_directory_symlink(fs::relative(raw, sysfs() / "class" / "hidraw"), sysfs() / "class" / "hidraw" / name);
  const fs::path devnode = dev() / name;
  std::ofstream(devnode).flush();
  return devnode;
}

void FakeSysfs::Remove(int number) {
  const std::string name = "hidraw" + std::to_string(number);
  const fs::path link = sysfs() / "class" / "hidraw" / name;
  std::error_code ec;
  // The link must be resolved before it is removed; two parents up from the raw folder is the HID
  // device folder.
  const fs::path raw = fs::canonical(link, ec);
  fs::remove(link, ec);
  if (!ec) fs::remove_all(raw.parent_path().parent_path(), ec);
  fs::remove(dev() / name, ec);
}

}  // namespace nimbrel::test
