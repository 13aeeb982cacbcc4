// The first keyboard family's firmware: a command collection (feature report
// 5, 6 bytes; the host may send one byte more, which is taken as the sixth
// command byte) and a data collection (feature report 6, 1032 bytes), both on
// the vendor usage page 0xFF00, usage 1.
//
// Commands (report 5, bytes 1..6; unnamed bytes must be 0), each choosing
// what the next GET on the data collection answers:
//   83            the 136-byte configuration block: byte 1 = 83, bytes 8..143
//   84 C8         the key matrix: byte 1 = 84, byte 2 = C8, bytes 8..1031
// Data blocks (report 6: header bytes 1..7 as listed, the others 0):
//   03                 configuration block, 136 bytes (refused without its
//                      markers 5A A5 at bytes 62, 63)
//   04 C8 00 40        key matrix, 1024 bytes (256 codes, most significant byte first)
//   05 v 00 40         macro page v = CC, D0, D4, D8, 1024 bytes: eight macros
//                      of 128 bytes; a used one is refused with a repeat
//                      count of 0 or anything in its last two bytes
//   08 A8 00 40        effect colours: bytes 8..28 zero, the table from byte 29 (1003 bytes)
//   09 v 00 40         LED matrix at address v, 792 bytes
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/virtual/virtual_keyboard.h"

namespace nimbrel {

inline constexpr int kTarnConfigSize = 136;
inline constexpr int kTarnMatrixCodes = 256;
inline constexpr int kTarnMatrixSize = 1024;
inline constexpr int kTarnMacroPages = 4;
inline constexpr int kTarnEffectColourSize = 1003;
inline constexpr int kTarnLedMatrixSize = 792;

struct VirtualTarnConfig {
  std::string name = "tarn";
  std::uint16_t vendor_id = 0x258A;
  std::uint16_t product_id = 0x0016;
  std::string product_string = "Gaming Keyboard";
  bool switch_keys = false;  // the combo's switch keyboard
  // Empty: a plausible default block (configuration byte 1, marker 5A A5 at 62).
  std::optional<std::array<std::uint8_t, kTarnConfigSize>> config;
  // Empty: entry i < 100 holds HID usage 4 + i in its lowest byte.
  std::optional<std::array<std::uint32_t, kTarnMatrixCodes>> matrix;
};

struct VirtualTarnState {
  std::array<std::uint8_t, kTarnConfigSize> config{};
  int config_writes = 0;
  std::array<std::uint8_t, kTarnMatrixSize> matrix{};  // as on the wire
  int matrix_writes = 0;
  std::array<std::array<std::uint8_t, kTarnMatrixSize>, kTarnMacroPages> macro_pages{};
  std::array<int, kTarnMacroPages> macro_page_writes{};
  std::optional<std::vector<std::uint8_t>> effect_colours;  // 1003 bytes from report byte 29
  int effect_colour_writes = 0;
  std::map<std::uint8_t, std::array<std::uint8_t, kTarnLedMatrixSize>> led_matrices;  // by address
  int led_matrix_writes = 0;
  std::uint8_t pending = 0;  // 0x83 or 0x84: what the next data GET answers (0: nothing yet)
  std::optional<std::array<std::uint8_t, 6>> last_command;  // what a GET on the command collection echoes
  std::deque<std::array<std::uint8_t, 6>> commands;  // accepted commands, in order (the journal)

  std::uint32_t MatrixCode(int i) const;  // entry i, read most significant byte first
  void SetMatrixCode(int i, std::uint32_t code);
};

class VirtualTarnKeyboard final : public VirtualKeyboard {
 public:
  static constexpr std::uint8_t kCommandReportId = 5;
  static constexpr std::uint8_t kDataReportId = 6;
  static constexpr int kCommandLength = 6;
  static constexpr int kDataLength = 1032;

  static std::shared_ptr<VirtualTarnKeyboard> Create(const VirtualTarnConfig& config = {});
  explicit VirtualTarnKeyboard(const VirtualTarnConfig& config);

  int command_collection() const { return command_; }
  int data_collection() const { return data_; }

  VirtualTarnState State() const;
  void Edit(const std::function<void(VirtualTarnState&)>& edit);

 protected:
  int HandleSetFeature(int collection, std::span<const std::uint8_t> report) override;
  int HandleGetFeature(int collection, std::span<std::uint8_t> report) override;

 private:
  int HandleCommand(std::span<const std::uint8_t> report);
  int HandleData(std::span<const std::uint8_t> report);

  int command_ = -1;
  int data_ = -1;
  VirtualTarnState state_;
};

}  // namespace nimbrel
