/*
 * Decorators that write one trace line per device event. TracingHidAccess forwards each open to
 * the inner backend, writes an OPEN line and wraps every device it gets in a TracingHidDevice.
 * That device forwards each call and writes a SET, GET, IN or FAIL line after the inner call
 * returns, and a CLOSE line when it is destroyed. TracingPacer writes a WAIT line before the inner
 * pacer waits. All of them share one TransferTrace, whose Line serializes writers and flushes each
 * line.
 */
#include "devices/hid/hid_trace.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/log.h"

namespace nimbrel {
namespace {

class TracingHidDevice final : public HidDevice {
 public:
  // ids_ reads inner_, so it depends on inner_ being declared before ids_. The ids are formatted
  // once here, not on every transfer.
  TracingHidDevice(std::unique_ptr<HidDevice> inner, std::shared_ptr<TransferTrace> trace, std::string role)
      : inner_(std::move(inner)),
        trace_(std::move(trace)),
        ids_(TraceIds(inner_->Info().vendor_id, inner_->Info().product_id)),
        role_(std::move(role)) {}

  ~TracingHidDevice() override {
    // The inner collection is closed first, so the CLOSE line follows the real close.
    inner_.reset();
    trace_->Line("CLOSE " + ids_ + " " + role_);
  }

  const HidCollectionInfo& Info() const override { return inner_->Info(); }

  bool SetFeature(std::span<const std::uint8_t> report) override {
    const bool ok = inner_->SetFeature(report);
    trace_->Line((ok ? "SET " : "FAIL SET ") + ids_ + " " + TraceHex(report));
    return ok;
  }

  bool GetFeature(std::span<std::uint8_t> report) override {
    // A failed read is traced with the report as it was tried, not with
    // whatever the backend left in the buffer.
    const std::vector<std::uint8_t> tried(report.begin(), report.end());
    const bool ok = inner_->GetFeature(report);
    if (ok) {
      trace_->Line("GET " + ids_ + " " + TraceHex(report));
    } else {
      trace_->Line("FAIL GET " + ids_ + " " + TraceHex(tried));
    }
    return ok;
  }

  std::string ProductString() override { return inner_->ProductString(); }

  ReadResult ReadInput(std::span<std::uint8_t> buffer, const StopSignal& stop) override {
    const ReadResult result = inner_->ReadInput(buffer, stop);
    // Only a completed read whose length fits the buffer is traced. Stopped and failed reads write
    // no line.
    if (result.status == ReadStatus::kOk && result.length >= 0 &&
        static_cast<std::size_t>(result.length) <= buffer.size()) {
      trace_->Line("IN " + ids_ + " " + TraceHex(buffer.first(static_cast<std::size_t>(result.length))));
    }
    return result;
  }

  int LastError() const override { return inner_->LastError(); }

 private:
  std::unique_ptr<HidDevice> inner_;
  std::shared_ptr<TransferTrace> trace_;
  std::string ids_;
  std::string role_;
};

}  // namespace

std::shared_ptr<TransferTrace> TransferTrace::Create(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    g_pfnLog("trace: cannot create %s, err=%d (%s)", path.c_str(), errno, std::strerror(errno));
    return nullptr;
  }
  return std::shared_ptr<TransferTrace>(new TransferTrace(file));
}

TransferTrace::~TransferTrace() { std::fclose(file_); }

void TransferTrace::Line(std::string_view line) {
  // The mutex keeps lines from several threads whole. The flush keeps every written line in the
  // file even if the process ends abruptly.
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

std::string TraceHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    // High nibble first: byte 0x5a becomes "5a", so 3 bytes give 6 characters.
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xF]);
  }
  return text;
}

std::string TraceIds(std::uint16_t vendor_id, std::uint16_t product_id) {
  char buffer[16];
  // Four hex digits each plus the colon: 9 characters and the terminator fit in 16.
  std::snprintf(buffer, sizeof buffer, "%04x:%04x", vendor_id, product_id);
  return buffer;
}

std::unique_ptr<HidDevice> TracingHidAccess::Open(std::uint16_t usage_page, std::uint16_t usage,
                                                  std::string_view match_text, const HidFilter& filter,
                                                  std::string_view role) {
  auto device = inner_.Open(usage_page, usage, match_text, filter, role);
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  if (device) {
    vendor_id = device->Info().vendor_id;
    product_id = device->Info().product_id;
  } else {
    // A failed open has no Info to ask, so the ids are taken from the match text and the "fail"
    // line still names the device looked for.
    ParseMatchText(match_text, vendor_id, product_id);
  }
  trace_->Line("OPEN " + TraceIds(vendor_id, product_id) + " " + std::string(role) + (device ? " ok" : " fail"));
  // A failed open is traced but not wrapped; the caller gets null as from the inner backend.
  if (!device) return nullptr;
  return std::make_unique<TracingHidDevice>(std::move(device), trace_, std::string(role));
}

bool TracingHidAccess::IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                                 const HidFilter& filter) {
  return inner_.IsPresent(usage_page, usage, match_text, filter);
}

bool TracingHidAccess::Refused(std::string_view match_text) const { return inner_.Refused(match_text); }

void TracingPacer::Wait(int milliseconds) {
  trace_->Line("WAIT " + std::to_string(milliseconds));
  inner_.Wait(milliseconds);
}

}  // namespace nimbrel
