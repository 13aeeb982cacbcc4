// Serves a virtual device as a real HID device through Linux's /dev/uhid:
// the kernel then makes a hidraw node for it, and every program on the
// machine (Nimbrel's hidraw backend, any HID tool) reaches the virtual
// device's firmware as it would reach the real one.
//
// - The report descriptor is the device's collections (one uhid device
//   carries all of them, as one USB interface does).
// - UHID_GET_REPORT / UHID_SET_REPORT on a feature report are answered by the
//   collection of that report id, from the virtual device's state; a refused
//   transfer goes back to the kernel as its error code.
// - Input reports the virtual device queues (notifications, switch keys) are
//   passed on as UHID_INPUT2 on the collection that queued them.
// - Destroy() removes the kernel device (an unplug); Create() makes it again.
//
// Thread safety: Create/Destroy from one thread; the server runs one thread
// for the uhid requests and one per input collection.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/hid/hid_access.h"
#include "devices/virtual/virtual_device.h"

namespace nimbrel {

class UhidServer {
 public:
  // `uhid_path` is the character device (tests may point elsewhere).
  explicit UhidServer(std::shared_ptr<VirtualDevice> device, std::string uhid_path = "/dev/uhid");
  ~UhidServer();
  UhidServer(const UhidServer&) = delete;
  UhidServer& operator=(const UhidServer&) = delete;

  // Opens /dev/uhid and creates the kernel device. 0, or the errno of the
  // step that failed (logged).
  int Create();
  // Removes the kernel device and stops the threads; nothing when not created.
  void Destroy();
  bool Created() const { return fd_ >= 0; }
  VirtualDevice& device() { return *device_; }

  // Requests answered since creation (for diagnostics).
  int GetReports() const { return gets_.load(); }
  int SetReports() const { return sets_.load(); }

 private:
  void ServeRequests();
  void ForwardInput(int collection, HidDevice* handle);
  int CollectionOfFeature(std::uint8_t report_id) const;
  bool Send(const void* event, std::size_t size);

  std::shared_ptr<VirtualDevice> device_;
  std::string uhid_path_;
  int fd_ = -1;
  std::unique_ptr<StopSignal> stop_;
  std::vector<std::unique_ptr<HidDevice>> handles_;  // by collection; null where not opened
  std::vector<std::thread> threads_;
  std::mutex write_mutex_;
  std::atomic<int> gets_{0};
  std::atomic<int> sets_{0};
};

}  // namespace nimbrel
