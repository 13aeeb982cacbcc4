// The firmware side of a device, in memory: one USB device with its HID
// collections, reachable through VirtualHidAccess exactly as a real device is
// through the hidraw backend. Derived classes (mouse, keyboards, pad) hold
// the memory the protocols read and write and answer the reports.
//
// What every virtual device does the same way:
// - feature reports must have the collection's length and report id (byte 0);
//   anything else fails with EINVAL, as the HID stack refuses it;
// - a report whose content the firmware does not know fails with EPIPE (the
//   stall a real device answers with), so a driver that sends wrong bytes is
//   caught at once; so does a report whose content breaks a rule the device
//   can judge itself (each device reads what it is sent, independently of
//   the host code), with a log line saying why;
// - input reports wait in a queue per collection until a handle reads them;
//   a read blocks (poll() on the handle's wake descriptor and the stop
//   descriptor, never a sleep) until a report is queued, the stop signal fires
//   or the device goes away;
// - faults: fail the n-th transfer once or from then on, stop answering,
//   unplug and plug again; every transfer is recorded for the tests (the
//   journal, bounded; a simulation that runs for long switches it off);
// - a collection queues at most kInputQueueLimit input reports that nobody
//   read; further reports are dropped, as hidraw drops what its full buffer
//   cannot take.
//
// Thread safety: every public member may be called from any thread. The
// state of the device is guarded by one mutex; a blocked read holds no lock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "devices/hid/hid_access.h"

namespace nimbrel {

enum class VirtualTransferKind { kSet, kGet, kInput };

// One transfer as the device saw it.
struct VirtualTransfer {
  VirtualTransferKind kind = VirtualTransferKind::kSet;
  int collection = 0;               // index among the device's collections
  std::vector<std::uint8_t> bytes;  // report id first; for a failed GET the request
  bool ok = false;
  int error = 0;  // errno-style code when it failed
};

// A collection as the device declares it.
struct VirtualCollectionSpec {
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
  int input_length = 0;    // bytes, id included; 0 = none
  int output_length = 0;
  int feature_length = 0;
  std::uint8_t report_id = 0;  // id of the feature report, else of the input report
  int max_set_length = 0;      // longest accepted SET (0 = the feature length)
};

// Arrival or removal of a virtual device (what a hot-plug monitor reports).
struct VirtualPlugEvent {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string device_name;  // "USB#VID_%04X&PID_%04X#virtual:<name>"
  bool plugged = false;
};
using VirtualPlugListener = std::function<void(const VirtualPlugEvent&)>;

enum class FaultRepeat { kOnce, kFromThenOn };

class VirtualDevice : public std::enable_shared_from_this<VirtualDevice> {
 public:
  VirtualDevice(std::string name, std::uint16_t vendor_id, std::uint16_t product_id,
                std::string product_string);
  virtual ~VirtualDevice();
  VirtualDevice(const VirtualDevice&) = delete;
  VirtualDevice& operator=(const VirtualDevice&) = delete;

  const std::string& name() const { return name_; }
  std::uint16_t vendor_id() const { return vendor_id_; }
  std::uint16_t product_id() const { return product_id_; }
  const std::string& product_string() const { return product_string_; }
  std::string DeviceName() const;
  // The collections in the order the device declares them.
  const std::vector<HidCollectionInfo>& Collections() const { return infos_; }
  // The collection as declared (with its report id), for whoever serves the
  // device elsewhere, e.g. over /dev/uhid. Fixed after construction.
  const VirtualCollectionSpec& Spec(int index) const { return specs_.at(static_cast<std::size_t>(index)); }
  // Index of the first collection with this usage page, usage and report id; -1 if none.
  int FindCollection(std::uint16_t usage_page, std::uint16_t usage, std::uint8_t report_id) const;

  // A hidden collection is absent: not matched, not opened (a device that
  // lacks one of its collections).
  void SetCollectionHidden(int index, bool hidden);
  bool CollectionPresent(int index) const;

  // The system refuses to open the device (no permission): Open finds it but
  // gets no handle, and the set reports it as refused.
  void SetOpenRefused(bool refused);
  bool OpenRefused() const;

  // Opens collection `index` (null while unplugged, hidden, refused or for a bad index).
  // The handle keeps the device alive.
  std::unique_ptr<HidDevice> OpenCollection(int index);

  // --- plug and unplug ---
  bool Plugged() const;
  // Open handles fail from now on (ENODEV), blocked reads wake with kError,
  // queued input is dropped. The memory of the device is kept.
  void Unplug();
  // Present again; handles opened before the unplug stay dead.
  void Plug();
  // Called after every Unplug/Plug that changed the state, outside the
  // device's lock, on the calling thread. VirtualHidAccess installs its own.
  void SetPlugListener(VirtualPlugListener listener);

  // --- faults ---
  // The n-th feature transfer (SET or GET) from now on fails with EIO
  // (n = 1: the next one); kFromThenOn: that one and every later one.
  void FailTransfer(int n, FaultRepeat repeat = FaultRepeat::kOnce);
  // The device no longer answers: GETs fail (ETIMEDOUT), reads block until
  // stopped and queued reports stay queued; SETs are still taken.
  void StopAnswering();
  void ResumeAnswering();
  // Clears FailTransfer and StopAnswering.
  void ClearFaults();
  // Runs on every successful GET answer before it is returned (to make it
  // short, wrong or odd); called under the device's lock, so it must not
  // call back into the device.
  void SetAnswerHook(std::function<void(int collection, std::span<std::uint8_t> report)> hook);

  // --- input reports ---
  // Reports that wait unread on one collection; the newest is dropped
  // beyond this. hidraw holds 64 per reader; tests queue a few hundred
  // ahead of their reader, and a button pressed while nobody reads must not
  // grow the device without end.
  static constexpr std::size_t kInputQueueLimit = 1024;
  // Queues a raw input report (report id first) on an input collection;
  // false when the collection has no input report, the device is unplugged
  // or kInputQueueLimit reports wait unread already.
  bool QueueInputReport(int collection, std::span<const std::uint8_t> report);
  std::size_t QueuedInputReports(int collection) const;

  // --- what the tests read ---
  // The journal: every transfer (Transfers) and every command the firmware
  // took (the devices' command lists), in order. Kept while recording is on,
  // the default, at most kJournalLimit entries each with the oldest dropped;
  // a simulation that runs for as long as the user likes switches it off,
  // so that no device event adds to memory that stays.
  static constexpr std::size_t kJournalLimit = 16384;
  void SetRecording(bool on);
  bool Recording() const;
  std::vector<VirtualTransfer> Transfers() const;
  void ClearTransfers();
  // Feature transfers attempted since creation (failed ones included).
  int TransferCount() const;
  // Live handles (opened since the last plug and not yet closed).
  int OpenHandleCount() const;
  int OpenHandleCount(int collection) const;

 protected:
  // Declares a collection; returns its index. Only from the constructor.
  int AddCollection(const VirtualCollectionSpec& spec);
  // The firmware: called with the lock held, report length and id already
  // checked. Returns 0 or an errno-style code.
  virtual int HandleSetFeature(int collection, std::span<const std::uint8_t> report) = 0;
  virtual int HandleGetFeature(int collection, std::span<std::uint8_t> report) = 0;
  // Queues an input report while the lock is held.
  bool QueueInputLocked(int collection, std::span<const std::uint8_t> report);
  // A report framed right whose content breaks a rule the firmware knows
  // (a count against its length, a marker, a value outside its table):
  // logged with why, and refused like any report the firmware cannot take,
  // so that whatever sent it fails. Returns the error to answer with.
  int RefuseContent(const std::string& why) const;
  bool PluggedLocked() const { return plugged_; }
  // Appends to one of the firmware's journal lists, with the lock held.
  template <typename Entry>
  void JournalLocked(std::deque<Entry>& journal, const Entry& entry) const {
    if (!recording_) return;
    if (journal.size() >= kJournalLimit) journal.pop_front();
    journal.push_back(entry);
  }

  mutable std::mutex mutex_;

 private:
  class Handle;
  friend class Handle;
  struct HandleSlot;

  bool Live(const HandleSlot& slot) const;
  int SetFeatureFrom(HandleSlot& slot, std::span<const std::uint8_t> report);
  int GetFeatureFrom(HandleSlot& slot, std::span<std::uint8_t> report);
  ReadResult ReadInputFrom(HandleSlot& slot, std::span<std::uint8_t> buffer, const StopSignal& stop);
  void Detach(HandleSlot* slot);
  int CountTransferLocked();  // the injected fault for this transfer (0 = none)
  void UpdateWakeLocked();
  void Record(VirtualTransferKind kind, int collection, std::span<const std::uint8_t> bytes, int error);
  void NotifyPlug(bool plugged);

  const std::string name_;
  const std::uint16_t vendor_id_;
  const std::uint16_t product_id_;
  const std::string product_string_;
  std::vector<VirtualCollectionSpec> specs_;
  std::vector<HidCollectionInfo> infos_;
  std::vector<std::deque<std::vector<std::uint8_t>>> input_queues_;
  std::vector<bool> hidden_;
  bool open_refused_ = false;

  bool plugged_ = true;
  std::uint64_t generation_ = 1;
  std::vector<HandleSlot*> handles_;
  int transfer_count_ = 0;
  int fail_at_ = 0;  // transfer number that fails; 0 = none
  FaultRepeat fail_repeat_ = FaultRepeat::kOnce;
  bool answering_ = true;
  std::function<void(int, std::span<std::uint8_t>)> answer_hook_;
  bool recording_ = true;
  std::deque<VirtualTransfer> transfers_;
  VirtualPlugListener plug_listener_;
};

}  // namespace nimbrel
