/*
 * Emulates a keyboard whose key matrix is read and written through one vendor feature collection.
 * The constructor registers that collection and seeds state_ from the config or a default matrix.
 * A feature SET replaces all 126 codes and counts the write, and a GET answers them back. State
 * and Edit give callers a copy of the same state, or a change to it, under mutex_.
 */
#include "devices/virtual/virtual_olm_keyboard.h"

#include <cerrno>

#include "base/bytes.h"

namespace nimbrel {

std::shared_ptr<VirtualOlmKeyboard> VirtualOlmKeyboard::Create(const VirtualOlmConfig& config) {
  return std::make_shared<VirtualOlmKeyboard>(config);
}

VirtualOlmKeyboard::VirtualOlmKeyboard(const VirtualOlmConfig& config)
    : VirtualKeyboard(config.name, config.vendor_id, config.product_id, config.product_string,
                      config.switch_keys) {
  matrix_ = AddCollection(
      {.usage_page = 0xFF00, .usage = 1, .feature_length = kMatrixLength, .report_id = kMatrixReportId});
  for (int i = 0; i < kOlmMatrixCodes; ++i) {
    // (4 + i) << 16 puts usage 4 + i in byte 2, so i = 0 gives 0x00040000.
    state_.matrix[i] = config.matrix ? (*config.matrix)[i] : (i < 100 ? (4u + i) << 16 : 0u);
  }
}

VirtualOlmState VirtualOlmKeyboard::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualOlmKeyboard::Edit(const std::function<void(VirtualOlmState&)>& edit) {
  std::lock_guard lock(mutex_);
  edit(state_);
}

int VirtualOlmKeyboard::HandleSetFeature(int collection, std::span<const std::uint8_t> report) {
  if (collection != matrix_) return EINVAL;
  // Code i sits at report bytes 1 + 4i .. 4 + 4i, after the id, so code 125 ends at byte 504, the
  // last of the 505.
  for (int i = 0; i < kOlmMatrixCodes; ++i) state_.matrix[i] = GetLe32(&report[1 + 4 * i]);
  ++state_.matrix_writes;
  return 0;
}

int VirtualOlmKeyboard::HandleGetFeature(int collection, std::span<std::uint8_t> report) {
  if (collection != matrix_) return EINVAL;
  for (int i = 0; i < kOlmMatrixCodes; ++i) PutLe32(&report[1 + 4 * i], state_.matrix[i]);
  return 0;
}

}  // namespace nimbrel
