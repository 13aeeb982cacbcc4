// The second keyboard family's firmware: one collection on the vendor usage
// page 0xFF00, usage 1, with a 505-byte feature report 9 that carries the
// key matrix both ways: bytes 1..504 = 126 codes, 32-bit little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devices/virtual/virtual_keyboard.h"

namespace nimbrel {

inline constexpr int kOlmMatrixCodes = 126;

struct VirtualOlmConfig {
  std::string name = "olm";
  std::uint16_t vendor_id = 0x258A;
  std::uint16_t product_id = 0x002A;
  std::string product_string = "Gaming Keyboard";
  bool switch_keys = false;  // the combo's switch keyboard
  // Empty: entry i < 100 holds HID usage 4 + i in byte 2.
  std::optional<std::array<std::uint32_t, kOlmMatrixCodes>> matrix;
};

struct VirtualOlmState {
  std::array<std::uint32_t, kOlmMatrixCodes> matrix{};
  int matrix_writes = 0;
};

class VirtualOlmKeyboard final : public VirtualKeyboard {
 public:
  static constexpr std::uint8_t kMatrixReportId = 9;
  static constexpr int kMatrixLength = 505;

  static std::shared_ptr<VirtualOlmKeyboard> Create(const VirtualOlmConfig& config = {});
  explicit VirtualOlmKeyboard(const VirtualOlmConfig& config);

  int matrix_collection() const { return matrix_; }

  VirtualOlmState State() const;
  void Edit(const std::function<void(VirtualOlmState&)>& edit);

 protected:
  int HandleSetFeature(int collection, std::span<const std::uint8_t> report) override;
  int HandleGetFeature(int collection, std::span<std::uint8_t> report) override;

 private:
  int matrix_ = -1;
  VirtualOlmState state_;
};

}  // namespace nimbrel
