// The transfer trace (--trace FILE): one text line per device event, written
// by decorators around any HidAccess backend and any Pacer, so that both
// backends trace alike:
//
//   OPEN <vid>:<pid> <role> ok|fail
//   SET <vid>:<pid> <hex of the report as sent, report id first>
//   GET <vid>:<pid> <hex of the report as returned, report id first>
//   IN <vid>:<pid> <hex of the input report>
//   FAIL SET|GET <vid>:<pid> <hex of the report tried>
//   WAIT <milliseconds>
//   CLOSE <vid>:<pid> <role>
//
// vid and pid are four lower-case hex digits; hex is lower case without
// separators. Lines from several threads never interleave.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "base/pacer.h"
#include "devices/hid/hid_access.h"

namespace nimbrel {

// The trace file. Every line is flushed at once, so that a trace survives a
// crash up to its last event.
class TransferTrace {
 public:
  // Creates (or empties) the file; null, after a log line, when it cannot.
  static std::shared_ptr<TransferTrace> Create(const std::filesystem::path& path);
  ~TransferTrace();
  TransferTrace(const TransferTrace&) = delete;
  TransferTrace& operator=(const TransferTrace&) = delete;

  void Line(std::string_view line);

 private:
  explicit TransferTrace(std::FILE* file) : file_(file) {}
  std::mutex mutex_;
  std::FILE* file_;
};

// Lower-case hex without separators.
std::string TraceHex(std::span<const std::uint8_t> bytes);
// "258a:0028"
std::string TraceIds(std::uint16_t vendor_id, std::uint16_t product_id);

// Wraps a backend; every device it opens is wrapped too. The inner backend
// must outlive this object; devices opened through it keep the trace alive.
class TracingHidAccess final : public HidAccess {
 public:
  TracingHidAccess(HidAccess& inner, std::shared_ptr<TransferTrace> trace)
      : inner_(inner), trace_(std::move(trace)) {}

  std::unique_ptr<HidDevice> Open(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                                  const HidFilter& filter, std::string_view role) override;
  bool IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                 const HidFilter& filter) override;
  bool Refused(std::string_view match_text) const override;

 private:
  HidAccess& inner_;
  std::shared_ptr<TransferTrace> trace_;
};

// Writes "WAIT <ms>" for every wait, then lets the inner pacer wait. The
// inner pacer must outlive this object.
class TracingPacer final : public Pacer {
 public:
  TracingPacer(Pacer& inner, std::shared_ptr<TransferTrace> trace) : inner_(inner), trace_(std::move(trace)) {}
  void Wait(int milliseconds) override;

 private:
  Pacer& inner_;
  std::shared_ptr<TransferTrace> trace_;
};

}  // namespace nimbrel
