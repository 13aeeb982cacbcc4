// HidAccess over a set of virtual devices: the same matching as the hidraw
// backend (devices in the order they were added, collections in the order
// each device declares them; usage page, usage, "VID_%04x&PID_%04x" text and
// filter), so that drivers cannot tell the two apart.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "devices/hid/hid_access.h"
#include "devices/virtual/virtual_device.h"

namespace nimbrel {

class VirtualHidAccess final : public HidAccess {
 public:
  VirtualHidAccess();
  ~VirtualHidAccess() override;
  VirtualHidAccess(const VirtualHidAccess&) = delete;
  VirtualHidAccess& operator=(const VirtualHidAccess&) = delete;

  // Adds a device (plugged or not) to the set; the set reports its plug
  // changes to the observer.
  void Add(std::shared_ptr<VirtualDevice> device);
  std::vector<std::shared_ptr<VirtualDevice>> Devices() const;
  // The first device with these ids, or null.
  std::shared_ptr<VirtualDevice> Find(std::uint16_t vendor_id, std::uint16_t product_id) const;

  // Called on the thread that plugs or unplugs a device of the set, after
  // the change. The hot-plug monitor of the simulation listens here.
  void SetPlugObserver(VirtualPlugListener observer);

  std::unique_ptr<HidDevice> Open(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                                  const HidFilter& filter, std::string_view role) override;
  bool IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                 const HidFilter& filter) override;
  // Whether the last Open of these ids found only devices that refuse opening.
  bool Refused(std::string_view match_text) const override;

 private:
  struct ObserverSlot;
  // The device and collection Open would take; null device when none.
  // The device and collection of every match, in order.
  std::vector<std::pair<std::shared_ptr<VirtualDevice>, int>> Matches(std::uint16_t usage_page, std::uint16_t usage,
                                                                      std::string_view match_text,
                                                                      const HidFilter& filter) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<VirtualDevice>> devices_;
  std::shared_ptr<ObserverSlot> observer_;
  std::map<std::pair<std::uint16_t, std::uint16_t>, bool> refused_;
};

}  // namespace nimbrel
