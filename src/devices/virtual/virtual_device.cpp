/*
 * Implements the in-memory device: collections are declared into parallel vectors by index,
 * OpenCollection hands out Handle objects that each own a HandleSlot listed in handles_, and every
 * handle call is routed back to the device's *From methods under mutex_. A handle is live while
 * the device is plugged and its slot's generation equals generation_, so Plug's increment kills
 * handles opened before an unplug. Each slot carries a WakeLevel that UpdateWakeLocked keeps
 * readable while the handle is dead or has a report to read, and ReadInputFrom polls it with the
 * stop descriptor. Feature transfers pass the fault counter, the length and id checks, then the
 * derived handler, and are journalled.
 */
#include "devices/virtual/virtual_device.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "base/log.h"

namespace nimbrel {
namespace {

// An eventfd used as a level: readable exactly while Set(true) holds. Only
// changed under the device's lock; poll() on it needs no lock.
class WakeLevel {
 public:
  // The counter starts at zero, so the descriptor starts unreadable; nonblocking so the read in
  // Set never stalls. If eventfd fails, fd_ is negative and Set does nothing.
  WakeLevel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~WakeLevel() {
    if (fd_ >= 0) ::close(fd_);
  }
  WakeLevel(const WakeLevel&) = delete;
  WakeLevel& operator=(const WakeLevel&) = delete;

  int fd() const { return fd_; }
  // readable_ makes repeated Set(true) write only once; a single read then brings the counter from
  // 1 back to zero, since an eventfd without EFD_SEMAPHORE returns and clears the whole counter.
  void Set(bool readable) {
    if (fd_ < 0 || readable == readable_) return;
    std::uint64_t value = 1;
    if (readable) {
      [[maybe_unused]] auto n = ::write(fd_, &value, sizeof value);
    } else {
      [[maybe_unused]] auto n = ::read(fd_, &value, sizeof value);
    }
    readable_ = readable;
  }

 private:
  int fd_;
  bool readable_ = false;
};

}  // namespace

// Owned by its Handle but listed in handles_ by raw pointer; generation is the device generation
// at open time.
struct VirtualDevice::HandleSlot {
  int collection = 0;
  std::uint64_t generation = 0;
  WakeLevel wake;
  int last_error = 0;  // guarded by the device's lock
};

// An open collection. Holds the device so that it outlives every handle.
class VirtualDevice::Handle final : public HidDevice {
 public:
  Handle(std::shared_ptr<VirtualDevice> device, std::unique_ptr<HandleSlot> slot)
      : device_(std::move(device)), slot_(std::move(slot)) {}
  // Removes the slot from handles_ before slot_ is destroyed, so UpdateWakeLocked never touches a
  // freed slot; device_ is destroyed after slot_, so the device is still alive here.
  ~Handle() override { device_->Detach(slot_.get()); }

  // infos_ is only appended to by AddCollection from the constructor, so it is read here without
  // the lock.
  const HidCollectionInfo& Info() const override { return device_->infos_[slot_->collection]; }
  bool SetFeature(std::span<const std::uint8_t> report) override {
    return device_->SetFeatureFrom(*slot_, report) == 0;
  }
  bool GetFeature(std::span<std::uint8_t> report) override {
    return device_->GetFeatureFrom(*slot_, report) == 0;
  }
  std::string ProductString() override {
    std::lock_guard lock(device_->mutex_);
    // A dead handle gets an empty string and ENODEV for LastError, as on the feature and read
    // paths.
    if (!device_->Live(*slot_)) {
      slot_->last_error = ENODEV;
      return {};
    }
    return device_->product_string_;
  }
  ReadResult ReadInput(std::span<std::uint8_t> buffer, const StopSignal& stop) override {
    return device_->ReadInputFrom(*slot_, buffer, stop);
  }
  int LastError() const override {
    std::lock_guard lock(device_->mutex_);
    return slot_->last_error;
  }

 private:
  std::shared_ptr<VirtualDevice> device_;
  std::unique_ptr<HandleSlot> slot_;
};

VirtualDevice::VirtualDevice(std::string name, std::uint16_t vendor_id, std::uint16_t product_id,
                             std::string product_string)
    : name_(std::move(name)),
      vendor_id_(vendor_id),
      product_id_(product_id),
      product_string_(std::move(product_string)) {}

VirtualDevice::~VirtualDevice() = default;

// For vendor 0x258A and product 0x1007 this gives USB#VID_258A&PID_1007#virtual: followed by
// name_.
std::string VirtualDevice::DeviceName() const {
  char text[64];
  std::snprintf(text, sizeof text, "USB#VID_%04X&PID_%04X#virtual:", vendor_id_, product_id_);
  return text + name_;
}

// Keeps specs_, infos_, input_queues_ and hidden_ the same length, so the returned index addresses
// all four.
int VirtualDevice::AddCollection(const VirtualCollectionSpec& spec) {
  HidCollectionInfo info;
  info.vendor_id = vendor_id_;
  info.product_id = product_id_;
  info.usage_page = spec.usage_page;
  info.usage = spec.usage;
  info.input_length = spec.input_length;
  info.output_length = spec.output_length;
  info.feature_length = spec.feature_length;
  info.node = "virtual:" + name_;
  info.collection_index = static_cast<int>(infos_.size());
  specs_.push_back(spec);
  infos_.push_back(info);
  input_queues_.emplace_back();
  hidden_.push_back(false);
  return info.collection_index;
}

// Linear scan over specs_; the first match wins when two collections share page, usage and report
// id.
int VirtualDevice::FindCollection(std::uint16_t usage_page, std::uint16_t usage,
                                  std::uint8_t report_id) const {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    if (specs_[i].usage_page == usage_page && specs_[i].usage == usage && specs_[i].report_id == report_id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Out-of-range indexes are ignored. Hiding does not close handles already open; it only stops new
// opens and CollectionPresent.
void VirtualDevice::SetCollectionHidden(int index, bool hidden) {
  std::lock_guard lock(mutex_);
  if (index >= 0 && index < static_cast<int>(hidden_.size())) hidden_[index] = hidden;
}

bool VirtualDevice::CollectionPresent(int index) const {
  std::lock_guard lock(mutex_);
  return index >= 0 && index < static_cast<int>(hidden_.size()) && !hidden_[index];
}

void VirtualDevice::SetOpenRefused(bool refused) {
  std::lock_guard lock(mutex_);
  open_refused_ = refused;
}

bool VirtualDevice::OpenRefused() const {
  std::lock_guard lock(mutex_);
  return open_refused_;
}

// The index is checked before taking the lock since infos_ is fixed after construction; the slot
// is registered under the lock and UpdateWakeLocked sets its initial level. shared_from_this
// requires the device to be owned by a shared_ptr.
std::unique_ptr<HidDevice> VirtualDevice::OpenCollection(int index) {
  if (index < 0 || index >= static_cast<int>(infos_.size())) return nullptr;
  auto slot = std::make_unique<HandleSlot>();
  slot->collection = index;
  {
    std::lock_guard lock(mutex_);
    if (!plugged_ || hidden_[index] || open_refused_) return nullptr;
    slot->generation = generation_;
    handles_.push_back(slot.get());
    UpdateWakeLocked();
  }
  return std::make_unique<Handle>(shared_from_this(), std::move(slot));
}

void VirtualDevice::Detach(HandleSlot* slot) {
  std::lock_guard lock(mutex_);
  std::erase(handles_, slot);
}

// Caller holds mutex_. A slot opened before an Unplug keeps its old generation, so it stays dead
// after the next Plug.
bool VirtualDevice::Live(const HandleSlot& slot) const { return plugged_ && slot.generation == generation_; }

bool VirtualDevice::Plugged() const {
  std::lock_guard lock(mutex_);
  return plugged_;
}

// Returns early when already unplugged, so the listener hears only real changes; the queues are
// cleared so a later Plug starts empty.
void VirtualDevice::Unplug() {
  {
    std::lock_guard lock(mutex_);
    if (!plugged_) return;
    plugged_ = false;
    for (auto& queue : input_queues_) queue.clear();
    UpdateWakeLocked();  // every handle is dead now: wake its readers
  }
  // Runs after the lock is released, so the listener may call back into the device.
  NotifyPlug(false);
}

void VirtualDevice::Plug() {
  {
    std::lock_guard lock(mutex_);
    if (plugged_) return;
    plugged_ = true;
    // Every slot opened earlier now fails Live; UpdateWakeLocked leaves those slots readable so
    // their readers return ENODEV.
    ++generation_;
    UpdateWakeLocked();
  }
  NotifyPlug(true);
}

void VirtualDevice::SetPlugListener(VirtualPlugListener listener) {
  std::lock_guard lock(mutex_);
  plug_listener_ = std::move(listener);
}

// The listener is copied under the lock and called without it, so a concurrent SetPlugListener
// does not race the call.
void VirtualDevice::NotifyPlug(bool plugged) {
  VirtualPlugListener listener;
  {
    std::lock_guard lock(mutex_);
    listener = plug_listener_;
  }
  if (!listener) return;
  VirtualPlugEvent event;
  event.vendor_id = vendor_id_;
  event.product_id = product_id_;
  event.device_name = DeviceName();
  event.plugged = plugged;
  listener(event);
}

// fail_at_ is an absolute transfer number: with transfer_count_ at 5, FailTransfer(2) sets 7, so
// transfer 6 passes and 7 fails; n below 1 clears the fault.
void VirtualDevice::FailTransfer(int n, FaultRepeat repeat) {
  std::lock_guard lock(mutex_);
  fail_at_ = n >= 1 ? transfer_count_ + n : 0;
  fail_repeat_ = repeat;
}

void VirtualDevice::StopAnswering() {
  std::lock_guard lock(mutex_);
  answering_ = false;
  UpdateWakeLocked();
}

void VirtualDevice::ResumeAnswering() {
  std::lock_guard lock(mutex_);
  answering_ = true;
  UpdateWakeLocked();
}

void VirtualDevice::ClearFaults() {
  std::lock_guard lock(mutex_);
  // transfer_count_ is kept, so a later FailTransfer still counts from the running total.
  fail_at_ = 0;
  answering_ = true;
  UpdateWakeLocked();
}

void VirtualDevice::SetAnswerHook(std::function<void(int, std::span<std::uint8_t>)> hook) {
  std::lock_guard lock(mutex_);
  answer_hook_ = std::move(hook);
}

// Counts every attempted feature transfer on a live handle, including ones that later fail the
// length check. With fail_at_ 7 and kOnce only transfer 7 returns EIO and the fault clears; with
// kFromThenOn transfers 7, 8 and every later one fail.
int VirtualDevice::CountTransferLocked() {
  ++transfer_count_;
  if (fail_at_ == 0 || transfer_count_ < fail_at_) return 0;
  if (fail_repeat_ == FaultRepeat::kOnce) {
    if (transfer_count_ != fail_at_) return 0;
    fail_at_ = 0;
  }
  return EIO;
}

void VirtualDevice::Record(VirtualTransferKind kind, int collection, std::span<const std::uint8_t> bytes,
                           int error) {
  // With recording off nothing is kept; at kJournalLimit entries the oldest is dropped first, so
  // the deque never exceeds the limit.
  if (!recording_) return;
  if (transfers_.size() >= kJournalLimit) transfers_.pop_front();
  VirtualTransfer transfer;
  transfer.kind = kind;
  transfer.collection = collection;
  transfer.bytes.assign(bytes.begin(), bytes.end());
  transfer.ok = error == 0;
  transfer.error = error;
  transfers_.push_back(std::move(transfer));
}

// Logs the reason and returns EPIPE for the derived handler to pass back as its result.
int VirtualDevice::RefuseContent(const std::string& why) const {
  g_pfnLog("virtual %s: content refused: %s", name_.c_str(), why.c_str());
  return EPIPE;
}

int VirtualDevice::SetFeatureFrom(HandleSlot& slot, std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  const int c = slot.collection;
  const VirtualCollectionSpec& spec = specs_[c];
  int error = 0;
  // A dead handle fails before the fault counter runs, so its transfers are not counted; an
  // injected EIO is kept by the empty branch that follows; only then is the framing checked.
  if (!Live(slot)) {
    error = ENODEV;
  } else if ((error = CountTransferLocked()) != 0) {
  } else if (spec.feature_length == 0 || report.empty() || report[0] != spec.report_id ||
             static_cast<int>(report.size()) < spec.feature_length ||
             static_cast<int>(report.size()) > std::max(spec.feature_length, spec.max_set_length)) {
    // Example: feature_length 8 with max_set_length 0 accepts exactly 8 bytes; with max_set_length
    // 64 it accepts 8 to 64.
    error = EINVAL;
  } else {
    error = HandleSetFeature(c, report);
  }
  if (error == EINVAL || error == EPIPE) {
    g_pfnLog("virtual %s: SET refused, collection %d, %zu bytes, id 0x%02x, err=%d", name_.c_str(), c,
             report.size(), report.empty() ? 0u : report[0], error);
  }
  // ENODEV transfers stay out of the journal; every other outcome, refused or faulted, is recorded
  // with the bytes sent.
  if (error != ENODEV) Record(VirtualTransferKind::kSet, c, report, error);
  slot.last_error = error;
  return error;
}

int VirtualDevice::GetFeatureFrom(HandleSlot& slot, std::span<std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  const int c = slot.collection;
  const VirtualCollectionSpec& spec = specs_[c];
  int error = 0;
  // The fault counter runs before the answering check, so an injected EIO wins over
  // StopAnswering's ETIMEDOUT. A GET must be exactly feature_length bytes with the report id in
  // byte 0.
  if (!Live(slot)) {
    error = ENODEV;
  } else if ((error = CountTransferLocked()) != 0) {
  } else if (!answering_) {
    error = ETIMEDOUT;
  } else if (spec.feature_length == 0 || static_cast<int>(report.size()) != spec.feature_length ||
             report[0] != spec.report_id) {
    error = EINVAL;
  } else {
    // The answer is built in a copy so that a refused request leaves the
    // caller's buffer as it was.
    std::vector<std::uint8_t> answer(report.size(), 0);
    answer[0] = spec.report_id;
    error = HandleGetFeature(c, answer);
    if (error == 0) {
      // The hook sees the answer under the lock and may change it before it reaches the caller.
      if (answer_hook_) answer_hook_(c, answer);
      std::copy(answer.begin(), answer.end(), report.begin());
    }
  }
  if (error == EINVAL || error == EPIPE) {
    g_pfnLog("virtual %s: GET refused, collection %d, %zu bytes, err=%d", name_.c_str(), c, report.size(),
             error);
  }
  // On failure report still holds the caller's request, on success the answer, and that is what
  // the journal keeps.
  if (error != ENODEV) Record(VirtualTransferKind::kGet, c, report, error);
  slot.last_error = error;
  return error;
}

ReadResult VirtualDevice::ReadInputFrom(HandleSlot& slot, std::span<std::uint8_t> buffer,
                                        const StopSignal& stop) {
  const int c = slot.collection;
  // A report found before the first wait was there at once.
  for (bool first = true;; first = false) {
    {
      // Each pass rechecks everything under the lock: liveness first, so an Unplug during the wait
      // returns ENODEV, then a missing input report, then stop before any queued report.
      std::lock_guard lock(mutex_);
      if (!Live(slot)) {
        slot.last_error = ENODEV;
        return {ReadStatus::kError, 0, ENODEV};
      }
      if (specs_[c].input_length == 0) {
        slot.last_error = EINVAL;
        return {ReadStatus::kError, 0, EINVAL};
      }
      if (stop.Signalled()) return {ReadStatus::kStopped, 0, 0};
      auto& queue = input_queues_[c];
      // While not answering, queued reports stay queued and the reader keeps waiting.
      if (answering_ && !queue.empty()) {
        std::vector<std::uint8_t> report = std::move(queue.front());
        queue.pop_front();
        UpdateWakeLocked();
        // A buffer shorter than the report gets a truncated copy; the rest of that report is lost,
        // and the journal keeps only the n bytes delivered.
        const std::size_t n = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), n, buffer.begin());
        Record(VirtualTransferKind::kInput, c, std::span(report.data(), n), 0);
        slot.last_error = 0;
        // first is true only when the report was waiting before any poll.
        return {ReadStatus::kOk, static_cast<int>(n), 0, first};
      }
    }
    // Nothing to read: sleep in poll() until a report is queued, the device
    // goes away or the stop fires. The wake level is set under the lock, so
    // a report queued after the check above is never missed.
    pollfd fds[2] = {{slot.wake.fd(), POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    // A normal wakeup or EINTR loops back to the locked checks; any other poll failure ends the
    // read with that errno, copied before the lock is taken.
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      const int error = errno;
      std::lock_guard lock(mutex_);
      slot.last_error = error;
      return {ReadStatus::kError, 0, error};
    }
  }
}

bool VirtualDevice::QueueInputReport(int collection, std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  return QueueInputLocked(collection, report);
}

// Caller holds mutex_. Rejects bad indexes, an unplugged device and collections without input;
// when kInputQueueLimit reports wait, the new one is the one dropped.
bool VirtualDevice::QueueInputLocked(int collection, std::span<const std::uint8_t> report) {
  if (collection < 0 || collection >= static_cast<int>(specs_.size())) return false;
  if (!plugged_ || specs_[collection].input_length == 0) return false;
  auto& queue = input_queues_[collection];
  if (queue.size() >= kInputQueueLimit) {
    g_pfnLog("virtual %s: input report dropped, %zu unread on collection %d", name_.c_str(), queue.size(),
             collection);
    return false;
  }
  queue.emplace_back(report.begin(), report.end());
  // Makes the collection's handles readable so a blocked ReadInputFrom wakes.
  UpdateWakeLocked();
  return true;
}

std::size_t VirtualDevice::QueuedInputReports(int collection) const {
  std::lock_guard lock(mutex_);
  if (collection < 0 || collection >= static_cast<int>(input_queues_.size())) return 0;
  return input_queues_[collection].size();
}

// A slot is readable while it is dead, so its reader returns, or while the device answers and its
// collection's queue is not empty. Called after each change to plugged_, generation_, answering_,
// a queue or the set of open handles.
void VirtualDevice::UpdateWakeLocked() {
  for (HandleSlot* slot : handles_) {
    const bool readable = !Live(*slot) || (answering_ && !input_queues_[slot->collection].empty());
    slot->wake.Set(readable);
  }
}

// Switching off also empties the transfer journal.
void VirtualDevice::SetRecording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
  if (!on) transfers_.clear();
}

bool VirtualDevice::Recording() const {
  std::lock_guard lock(mutex_);
  return recording_;
}

std::vector<VirtualTransfer> VirtualDevice::Transfers() const {
  std::lock_guard lock(mutex_);
  return {transfers_.begin(), transfers_.end()};
}

void VirtualDevice::ClearTransfers() {
  std::lock_guard lock(mutex_);
  transfers_.clear();
}

int VirtualDevice::TransferCount() const {
  std::lock_guard lock(mutex_);
  return transfer_count_;
}

// Slots of handles opened before an unplug stay in handles_ until closed but are not counted.
int VirtualDevice::OpenHandleCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [this](const HandleSlot* s) { return Live(*s); }));
}

int VirtualDevice::OpenHandleCount(int collection) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [&](const HandleSlot* s) {
    return s->collection == collection && Live(*s);
  }));
}

}  // namespace nimbrel
