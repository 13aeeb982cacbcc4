// A tiny scripted HID backend for the driver tests: collections declared by
// their lengths, every SET recorded, GET answers taken from a per-collection
// queue (or a default), and failures injected per transfer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/hid/hid_access.h"

namespace nimbrel::test {

struct ScriptedEvent {
  std::string kind;  // "SET", "GET", "FAIL SET", "FAIL GET", "OPEN", "CLOSE"
  int collection = -1;
  std::vector<std::uint8_t> bytes;
};

class ScriptedHid final : public HidAccess {
 public:
  struct Collection {
    HidCollectionInfo info;
    std::deque<std::vector<std::uint8_t>> answers;  // taken front first
    std::optional<std::vector<std::uint8_t>> default_answer;
    int fail_next = 0;  // the next n transfers fail
    int open = 0;       // live handles
  };

  // Declares a collection of the vendor page on device vid:pid.
  int Add(std::uint16_t vid, std::uint16_t pid, int feature_length, int input_length = 0,
          const std::string& node = "fake:0");

  std::unique_ptr<HidDevice> Open(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                                  const HidFilter& filter, std::string_view role) override;
  bool IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                 const HidFilter& filter) override;

  Collection& at(int index) { return collections_[index]; }
  int OpenHandles() const;
  // The SETs (report bytes) on one collection, in order.
  std::vector<std::vector<std::uint8_t>> Sets(int collection) const;
  const std::vector<ScriptedEvent>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }

 private:
  class Device;
  friend class Device;
  std::vector<Collection> collections_;
  std::vector<ScriptedEvent> events_;
};

// Report helpers.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values, std::size_t length = 0);

}  // namespace nimbrel::test
