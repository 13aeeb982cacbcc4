// A fake sysfs tree with hidraw nodes laid out as the kernel lays them out
// (class links, HID device, USB interface and device), for enumeration tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace nimbrel::test {

struct FakeHidrawNode {
  int number = 0;  // hidrawN
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string hid_name;
  std::optional<std::string> usb_product;  // none: not a USB device
  std::vector<std::uint8_t> descriptor;
  int interface = 0;
  bool write_hid_id = true;
};

class FakeSysfs {
 public:
  FakeSysfs();
  std::filesystem::path sysfs() const { return dir_.path() / "sys"; }
  std::filesystem::path dev() const { return dir_.path() / "dev"; }
  // Adds the node; its device node is an empty regular file under dev().
  std::filesystem::path Add(const FakeHidrawNode& node);
  // Removes the node and its device folder (an unplug); `sequence` of the
  // next Add changes, as the kernel numbers HID devices anew.
  void Remove(int number);

 private:
  TempDir dir_;
  int sequence_ = 1;
};

}  // namespace nimbrel::test
