/*
 * Provides the eventfd-backed stop signal returned by MakeStopSignal and the parser of
 * "VID_xxxx&PID_xxxx" match texts. Signal sets an atomic flag and then increments the eventfd
 * counter, so a poll() on Fd() wakes up and Signalled() reports true.
 */
#include "devices/hid/hid_access.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <charconv>

#include "base/utf.h"

namespace nimbrel {
namespace {

class EventFdStop final : public StopSignal {
 public:
  // Non-blocking, so a write to a full counter fails instead of blocking Signal. If eventfd fails,
  // fd_ is -1 and only the flag works.
  EventFdStop() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~EventFdStop() override {
    if (fd_ >= 0) ::close(fd_);
  }
  EventFdStop(const EventFdStop&) = delete;
  EventFdStop& operator=(const EventFdStop&) = delete;

  void Signal() override {
    // The flag is set before the write, so a reader woken through the descriptor already sees
    // Signalled() true.
    signalled_ = true;
    const std::uint64_t one = 1;
    if (fd_ >= 0) [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
  }
  bool Signalled() const override { return signalled_; }
  int Fd() const override { return fd_; }

 private:
  int fd_;
  std::atomic<bool> signalled_{false};
};

bool ParseHex16(std::string_view text, std::uint16_t& out) {
  // Exactly four hex digits, in either case; the end-pointer check rejects any characters left
  // over.
  if (text.size() != 4) return false;
  unsigned value = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  out = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::unique_ptr<StopSignal> MakeStopSignal() { return std::make_unique<EventFdStop>(); }

bool ParseMatchText(std::string_view text, std::uint16_t& vendor_id, std::uint16_t& product_id) {
  // VID_xxxx&PID_xxxx
  if (text.size() != 17) return false;
  // Layout: 0..3 "VID_", 4..7 vendor digits, 8 '&', 9..12 "PID_", 13..16 product digits.
  if (!EqualsNoCase(text.substr(0, 4), "VID_") || text[8] != '&' || !EqualsNoCase(text.substr(9, 4), "PID_")) {
    return false;
  }
  return ParseHex16(text.substr(4, 4), vendor_id) && ParseHex16(text.substr(13, 4), product_id);
}

}  // namespace nimbrel
