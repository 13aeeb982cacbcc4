// The mouse pad's firmware: one collection on the vendor usage page 0xFF00,
// usage 1, with a 27-byte feature report 0x30 that carries the pad's general
// data both ways (bytes 1..26): two device bytes, the effect number, speed
// and brightness, the option byte and up to seven R, G, B colours. The pad
// refuses data whose effect number (0..10) or brightness code (1..4) it
// does not have, or whose option byte does not fit the effect: the
// direction bit 0x80 on effects 1 and 3, the number of colours on effect 4
// (nothing after them), 0 on the others.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/virtual/virtual_device.h"

namespace nimbrel {

inline constexpr int kPadGeneralSize = 26;

struct VirtualPadConfig {
  std::string name = "pad";
  std::uint16_t vendor_id = 0x258A;
  std::uint16_t product_id = 0x0050;
  std::string product_string = "Gaming Mouse Pad";
  // Device bytes 01 02, effect 1, speed 2 with brightness code 4, no option,
  // red, green, blue.
  std::array<std::uint8_t, kPadGeneralSize> general = {0x01, 0x02, 0x01, 0x42, 0x00, 0xFF, 0x00, 0x00,
                                                       0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF};
};

struct VirtualPadState {
  std::array<std::uint8_t, kPadGeneralSize> general{};
  int general_writes = 0;
};

class VirtualPad final : public VirtualDevice {
 public:
  static constexpr std::uint8_t kGeneralReportId = 0x30;
  static constexpr int kGeneralLength = 27;

  static std::shared_ptr<VirtualPad> Create(const VirtualPadConfig& config = {});
  explicit VirtualPad(const VirtualPadConfig& config);

  int general_collection() const { return general_; }

  VirtualPadState State() const;
  void Edit(const std::function<void(VirtualPadState&)>& edit);

 protected:
  int HandleSetFeature(int collection, std::span<const std::uint8_t> report) override;
  int HandleGetFeature(int collection, std::span<std::uint8_t> report) override;

 private:
  int general_ = -1;
  VirtualPadState state_;
};

}  // namespace nimbrel
