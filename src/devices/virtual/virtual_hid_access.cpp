/*
 * Keeps a mutex-guarded list of virtual devices in the order they were added and answers HidAccess
 * lookups over it. Matches parses the vendor and product ids from the match text and keeps the
 * first fitting collection of each plugged device. Open and IsPresent both build on Matches. Open
 * also records, per id pair, whether it failed only because devices refused, and Refused reads
 * that record. Plug events reach the observer through a shared slot that each device's listener
 * holds only weakly.
 */
#include "devices/virtual/virtual_hid_access.h"

#include <utility>

#include "base/log.h"

namespace nimbrel {

// Shared with the devices' listeners, so that a device that outlives the
// set reports to nobody instead of to a destroyed set.
struct VirtualHidAccess::ObserverSlot {
  // Guards only the observer, apart from the set's mutex_.
  std::mutex mutex;
  VirtualPlugListener observer;

  // Copies the listener under the lock and calls the copy after releasing it, so the observer may
  // call SetPlugObserver without deadlocking on this mutex.
  void Notify(const VirtualPlugEvent& event) {
    VirtualPlugListener copy;
    {
      std::lock_guard lock(mutex);
      copy = observer;
    }
    if (copy) copy(event);
  }
};

VirtualHidAccess::VirtualHidAccess() : observer_(std::make_shared<ObserverSlot>()) {}

VirtualHidAccess::~VirtualHidAccess() {
  std::lock_guard lock(observer_->mutex);
  observer_->observer = nullptr;
}

void VirtualHidAccess::Add(std::shared_ptr<VirtualDevice> device) {
  if (!device) return;
  // A weak pointer keeps the device from holding the slot alive; once the set is gone, lock()
  // yields null and the event is dropped.
  std::weak_ptr<ObserverSlot> slot = observer_;
  device->SetPlugListener([slot](const VirtualPlugEvent& event) {
    if (auto s = slot.lock()) s->Notify(event);
  });
  std::lock_guard lock(mutex_);
  // Duplicates are not checked; adding the same ids twice makes Find return the earlier device.
  devices_.push_back(std::move(device));
}

// Returns a copy, so Matches can iterate without holding mutex_ while it calls into devices.
std::vector<std::shared_ptr<VirtualDevice>> VirtualHidAccess::Devices() const {
  std::lock_guard lock(mutex_);
  return devices_;
}

std::shared_ptr<VirtualDevice> VirtualHidAccess::Find(std::uint16_t vendor_id, std::uint16_t product_id) const {
  std::lock_guard lock(mutex_);
  for (const auto& device : devices_) {
    if (device->vendor_id() == vendor_id && device->product_id() == product_id) return device;
  }
  return nullptr;
}

void VirtualHidAccess::SetPlugObserver(VirtualPlugListener observer) {
  std::lock_guard lock(observer_->mutex);
  observer_->observer = std::move(observer);
}

std::vector<std::pair<std::shared_ptr<VirtualDevice>, int>> VirtualHidAccess::Matches(
    std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text, const HidFilter& filter) const {
  std::vector<std::pair<std::shared_ptr<VirtualDevice>, int>> found;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  // Unparsable match text yields no matches, so Open returns null and IsPresent returns false.
  if (!ParseMatchText(match_text, vendor_id, product_id)) return found;
  for (const auto& device : Devices()) {
    if (device->vendor_id() != vendor_id || device->product_id() != product_id || !device->Plugged()) continue;
    const auto& collections = device->Collections();
    for (std::size_t i = 0; i < collections.size(); ++i) {
      const HidCollectionInfo& info = collections[i];
      // The index i is the collection's position in the device's declared list, and OpenCollection
      // later takes that same index.
      if (info.usage_page != usage_page || info.usage != usage || !device->CollectionPresent(static_cast<int>(i))) {
        continue;
      }
      if (filter && !filter(info)) continue;
      found.emplace_back(device, static_cast<int>(i));
      break;  // the first collection of each device
    }
  }
  return found;
}

std::unique_ptr<HidDevice> VirtualHidAccess::Open(std::uint16_t usage_page, std::uint16_t usage,
                                                  std::string_view match_text, const HidFilter& filter,
                                                  std::string_view role) {
  bool refused = false;
  std::unique_ptr<HidDevice> opened;
  for (const auto& [device, index] : Matches(usage_page, usage, match_text, filter)) {
    if (device->OpenRefused()) {
      g_pfnLog("virtual: no permission to open %s (%.*s)", device->DeviceName().c_str(),
               static_cast<int>(role.size()), role.data());
      refused = true;
      continue;
    }
    // A null result from OpenCollection moves on to the next match.
    if ((opened = device->OpenCollection(index))) break;
  }
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  if (ParseMatchText(match_text, vendor_id, product_id)) {
    std::lock_guard lock(mutex_);
    // This is true only when nothing opened and at least one match refused. For example, if the
    // first match refuses and the second opens, false is stored. The key is the ids alone, so any
    // usage's Open overwrites it.
    refused_[{vendor_id, product_id}] = !opened && refused;
  }
  return opened;
}

bool VirtualHidAccess::IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                                 const HidFilter& filter) {
  // Devices that refuse opening still count as present.
  return !Matches(usage_page, usage, match_text, filter).empty();
}

bool VirtualHidAccess::Refused(std::string_view match_text) const {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  if (!ParseMatchText(match_text, vendor_id, product_id)) return false;
  std::lock_guard lock(mutex_);
  const auto it = refused_.find({vendor_id, product_id});
  // Ids never opened read as false.
  return it != refused_.end() && it->second;
}

}  // namespace nimbrel
