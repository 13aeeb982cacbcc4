#include "devices/virtual/virtual_pad.h"

#include <algorithm>
#include <cerrno>

namespace nimbrel {

std::shared_ptr<VirtualPad> VirtualPad::Create(const VirtualPadConfig& config) {
  return std::make_shared<VirtualPad>(config);
}

VirtualPad::VirtualPad(const VirtualPadConfig& config)
    : VirtualDevice(config.name, config.vendor_id, config.product_id, config.product_string) {
  general_ = AddCollection(
      {.usage_page = 0xFF00, .usage = 1, .feature_length = kGeneralLength, .report_id = kGeneralReportId});
  state_.general = config.general;
}

VirtualPadState VirtualPad::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualPad::Edit(const std::function<void(VirtualPadState&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(state_);
}

int VirtualPad::HandleSetFeature(int collection, std::span<const std::uint8_t> report) {
  if (collection != general_) return EINVAL;
  std::copy_n(report.begin() + 1, kPadGeneralSize, state_.general.begin());
  ++state_.general_writes;
  return 0;
}

int VirtualPad::HandleGetFeature(int collection, std::span<std::uint8_t> report) {
  if (collection != general_) return EINVAL;
  std::copy(state_.general.begin(), state_.general.end(), report.begin() + 1);
  return 0;
}

}  // namespace nimbrel
