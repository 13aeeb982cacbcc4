/*
 * Implements the scripted HidAccess used by the driver tests. Add declares vendor-page
 * collections, Open hands out a Device for the first one that matches, and each Device reads and
 * changes its collection's script and counters through a reference to the owning ScriptedHid.
 * Every open, close, set, get and injected failure is appended to one shared event log, which Sets
 * later filters. The owner must outlive its Devices, since a Device destructor decrements the open
 * count and logs CLOSE on it.
 */
#include "hid/scripted_hid.h"

#include <algorithm>
#include <cerrno>

namespace nimbrel::test {

// Keeps an index rather than a pointer into collections_, so the handle stays valid when a later
// Add grows the vector.
class ScriptedHid::Device final : public HidDevice {
 public:
  Device(ScriptedHid& owner, int index) : owner_(owner), index_(index) { ++owner_.collections_[index].open; }
  ~Device() override {
    --owner_.collections_[index_].open;
    owner_.events_.push_back({"CLOSE", index_, {}});
  }
  const HidCollectionInfo& Info() const override { return owner_.collections_[index_].info; }

  // fail_next is shared by both directions: with fail_next = 2, the next two transfers fail
  // whether they are SETs or GETs. A failed SET still records its bytes, under FAIL SET.
  bool SetFeature(std::span<const std::uint8_t> report) override {
    Collection& c = owner_.collections_[index_];
    std::vector<std::uint8_t> bytes(report.begin(), report.end());
    if (c.fail_next > 0) {
      --c.fail_next;
      error_ = EIO;
      owner_.events_.push_back({"FAIL SET", index_, std::move(bytes)});
      return false;
    }
    owner_.events_.push_back({"SET", index_, std::move(bytes)});
    return true;
  }

  // An answer comes from the queue first, then from default_answer, which is copied and so reused;
  // with neither, the GET fails with ETIMEDOUT. The buffer is zeroed, then the answer is copied
  // and cut to its size: 3 answer bytes into an 8-byte buffer leave 5 zeros, and a 10-byte answer
  // gives its first 8.
  bool GetFeature(std::span<std::uint8_t> report) override {
    Collection& c = owner_.collections_[index_];
    if (c.fail_next > 0) {
      --c.fail_next;
      error_ = EIO;
      owner_.events_.push_back({"FAIL GET", index_, {report.begin(), report.end()}});
      return false;
    }
    std::vector<std::uint8_t> answer;
    if (!c.answers.empty()) {
      answer = std::move(c.answers.front());
      c.answers.pop_front();
    } else if (c.default_answer) {
      answer = *c.default_answer;
    } else {
      error_ = ETIMEDOUT;
      owner_.events_.push_back({"FAIL GET", index_, {report.begin(), report.end()}});
      return false;
    }
    std::fill(report.begin(), report.end(), 0);
    std::copy_n(answer.begin(), std::min(answer.size(), report.size()), report.begin());
    owner_.events_.push_back({"GET", index_, {report.begin(), report.end()}});
    return true;
  }

  std::string ProductString() override { return "Scripted"; }
  // Input is never scripted; every read returns stopped with no bytes.
  ReadResult ReadInput(std::span<std::uint8_t>, const StopSignal&) override { return {ReadStatus::kStopped, 0, 0}; }
  int LastError() const override { return error_; }

 private:
  ScriptedHid& owner_;
  int index_;
  int error_ = 0;
};

// collection_index equals the returned index, its position in Add order.
int ScriptedHid::Add(std::uint16_t vid, std::uint16_t pid, int feature_length, int input_length,
                     const std::string& node) {
  Collection c;
  c.info.vendor_id = vid;
  c.info.product_id = pid;
  c.info.usage_page = 0xFF00;
  c.info.usage = 1;
  c.info.feature_length = feature_length;
  c.info.input_length = input_length;
  c.info.node = node;
  c.info.collection_index = static_cast<int>(collections_.size());
  collections_.push_back(std::move(c));
  return static_cast<int>(collections_.size()) - 1;
}

namespace {

// The match text is parsed into vid and pid on every call; text that does not parse matches no
// collection.
bool Matches(const HidCollectionInfo& info, std::uint16_t usage_page, std::uint16_t usage, std::string_view text,
             const HidFilter& filter) {
  std::uint16_t vid = 0, pid = 0;
  if (!ParseMatchText(text, vid, pid)) return false;
  return info.usage_page == usage_page && info.usage == usage && info.vendor_id == vid && info.product_id == pid &&
         filter(info);
}

}  // namespace

// The first match in Add order wins; the role argument is ignored.
std::unique_ptr<HidDevice> ScriptedHid::Open(std::uint16_t usage_page, std::uint16_t usage,
                                             std::string_view match_text, const HidFilter& filter,
                                             std::string_view) {
  for (std::size_t i = 0; i < collections_.size(); ++i) {
    if (Matches(collections_[i].info, usage_page, usage, match_text, filter)) {
      events_.push_back({"OPEN", static_cast<int>(i), {}});
      return std::make_unique<Device>(*this, static_cast<int>(i));
    }
  }
  return nullptr;
}

bool ScriptedHid::IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                            const HidFilter& filter) {
  return std::any_of(collections_.begin(), collections_.end(), [&](const Collection& c) {
    return Matches(c.info, usage_page, usage, match_text, filter);
  });
}

// Sum of live Devices over all collections; 0 once every handle has been destroyed.
int ScriptedHid::OpenHandles() const {
  int n = 0;
  for (const auto& c : collections_) n += c.open;
  return n;
}

// Only successful SETs count; FAIL SET events are left out.
std::vector<std::vector<std::uint8_t>> ScriptedHid::Sets(int collection) const {
  std::vector<std::vector<std::uint8_t>> sets;
  for (const auto& e : events_) {
    if (e.kind == "SET" && e.collection == collection) sets.push_back(e.bytes);
  }
  return sets;
}

// Each value keeps only its low 8 bits. Padding only lengthens: Bytes({1, 2, 3}, 2) still returns
// three bytes.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values, std::size_t length) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  if (bytes.size() < length) bytes.resize(length, 0);
  return bytes;
}

}  // namespace nimbrel::test
