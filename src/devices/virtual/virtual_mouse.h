// The mouse's firmware: a command collection (feature report 5, 6 bytes), a
// data collection (feature report 4, 520 bytes) and a notification collection
// (input report 7, 8 bytes), all on the vendor usage page 0xFF00, usage 1,
// beside the ordinary pointer collection.
//
// Commands (report 5, bytes 1..5 = c0..c4; unnamed bytes must be 0):
//   02 00         mode query; the answer (GET on the command collection) is 02 <mode>
//   02 m          switch to mode m (1..3)
//   11 / 21 / 31  select general-data page 1 / 2 / 3 for the next GET on the data collection
//   1A v          debounce v
//   1B lod fix    lift-off value (for the current mode) and fix line
// Any other command stalls (EPIPE); a GET on the command collection answers
// the last accepted command's bytes (the mode query with the mode filled in).
//
// Data blocks (report 4: byte 1 block, bytes 2..3 a fixed big-endian value,
// bytes 4..7 zero, payload from byte 8):
//   11/21/31 007B  general data of page 1..3: the first 140 payload bytes;
//                  the sensor index (byte 1 bits 0..5) is the device's own
//   12/22/32 0050  key matrix of mode 1..3: 20 codes, 32-bit little-endian
//   30 0200        macro buffer b (payload byte 0, b >= 1): 510 bytes from byte 9
//   32 0025        gun colours: 63 bytes (21 x R, G, B)
// A GET on the data collection answers the selected page: byte 1 = the
// select command, payload = the 500 bytes of the page.
//
// What the firmware reads of the content, and refuses when it is wrong:
//   general data   byte 0 = 0x64; rate code 1..4; byte 3's level count = the
//                  levels byte 4 leaves enabled, its position within them;
//                  each enabled level's DPI code(s) inside the table of the
//                  mouse's own sensor
//   macro buffer   the event count (big-endian) within the 506-byte bound,
//                  every event of type 1..6, nothing after the last event
//   gun colours    a colour only for gun numbers that a key matrix carries
//                  (entry 12, bytes 33..35, is the key snipe colour; byte 36
//                  the mode's gun byte)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/virtual/virtual_device.h"

namespace nimbrel {

inline constexpr int kVirtualMouseModes = 3;
inline constexpr int kGeneralPageSize = 500;      // bytes a page read returns
inline constexpr int kGeneralWriteSize = 140;     // bytes a page write stores
inline constexpr int kMouseMatrixKeys = 20;
inline constexpr int kMouseMacroSize = 510;
inline constexpr int kGunDataSize = 63;

// General-data byte positions the virtual mouse fills itself.
namespace general_byte {
inline constexpr int kMagic = 0;         // 0x64
inline constexpr int kSensor = 1;        // bits 0..5 sensor index
inline constexpr int kRate = 2;          // bits 0..3 rate code, bit 7 separate X/Y
inline constexpr int kLevels = 3;        // bits 0..3 enabled levels, 4..7 current position
inline constexpr int kDisabled = 4;      // bit i: level i disabled
inline constexpr int kDpiCodes = 5;      // 5..20
inline constexpr int kDpiColours = 21;   // 21..44
inline constexpr int kLiftOff = 121;     // lift-off hardware value
inline constexpr int kLiftOffLevels = 122;
}  // namespace general_byte

struct VirtualMouseModeConfig {
  // Hardware DPI codes of levels 0..7 (for the 0x3360 sensor: 1000, 1600,
  // 2000, 4000, 6000, 8000 DPI).
  std::array<std::uint8_t, 8> dpi_codes = {3, 5, 6, 12, 15, 17, 0, 0};
  std::uint8_t disabled_mask = 0xC0;  // levels 6 and 7 off
  int current_level = 1;              // 0-based level index (must be enabled)
  std::uint8_t rate_code = 4;         // 1000 Hz
  std::uint8_t lift_off = 0;          // general-data byte 121 (the first level of the default LODVal)
};

struct VirtualMouseConfig {
  std::string name = "mouse";
  std::uint16_t vendor_id = 0x258A;
  std::uint16_t product_id = 0x1007;
  std::string product_string = "Gaming Mouse";
  std::uint8_t sensor_index = 6;  // 0x3360
  int mode = 1;                   // current mode, 1..3
  int mode_count = 3;             // modes the mode button cycles through
  std::array<VirtualMouseModeConfig, kVirtualMouseModes> modes{};
};

// Everything the mouse holds; a copy is handed to the tests.
struct VirtualMouseState {
  int mode = 1;  // current mode, 1..3
  std::array<std::array<std::uint8_t, kGeneralPageSize>, kVirtualMouseModes> general{};
  int selected_page = 0;  // page the next data GET answers (0: none selected yet)
  std::array<std::array<std::uint32_t, kMouseMatrixKeys>, kVirtualMouseModes> matrix{};
  std::array<int, kVirtualMouseModes> matrix_writes{};
  std::array<int, kVirtualMouseModes> general_writes{};
  std::map<int, std::vector<std::uint8_t>> macros;  // buffer number -> 510 bytes
  std::optional<std::uint8_t> debounce;
  std::array<std::optional<std::uint8_t>, kVirtualMouseModes> lift_off;  // 1B, by the mode current then
  std::uint8_t lift_off_fix_line = 0;
  std::optional<std::array<std::uint8_t, kGunDataSize>> gun_data;
  int gun_data_writes = 0;
  std::array<std::uint8_t, 5> answer{};  // what a GET on the command collection returns (c0..c4)
  std::deque<std::array<std::uint8_t, 5>> commands;  // accepted commands, in order (the journal)

  std::uint8_t SensorIndex(int page = 1) const { return general[page - 1][general_byte::kSensor] & 0x3F; }
  // Current DPI level as a 1-based position among the enabled levels.
  int DpiPosition(int page) const { return general[page - 1][general_byte::kLevels] >> 4; }
};

class VirtualMouse final : public VirtualDevice {
 public:
  static constexpr std::uint8_t kCommandReportId = 5;
  static constexpr std::uint8_t kDataReportId = 4;
  static constexpr std::uint8_t kNotifyReportId = 7;
  static constexpr int kCommandLength = 6;
  static constexpr int kDataLength = 520;
  static constexpr int kNotifyLength = 8;

  static std::shared_ptr<VirtualMouse> Create(const VirtualMouseConfig& config = {});
  explicit VirtualMouse(const VirtualMouseConfig& config);

  int command_collection() const { return command_; }
  int data_collection() const { return data_; }
  int notify_collection() const { return notify_; }

  VirtualMouseState State() const;
  // Changes the state under the device's lock (tests: odd pages, bytes).
  void Edit(const std::function<void(VirtualMouseState&)>& edit);
  // Report another sensor: sets bits 0..5 of byte 1 on all three pages.
  void SetSensorIndex(std::uint8_t index);

  // Buttons on the mouse: change the state and queue the notification
  // report 07 <mode> <position> 00 00 <rate or 0> 00 00. False while
  // unplugged or for a value out of range.
  bool NotifyDpi(int position);  // 1-based position among the enabled levels of the current mode
  bool NotifyMode(int mode);     // 1..3
  bool NotifyRate(int rate_code);  // 1..4
  bool PressDpiButton();   // next enabled level, wrapping
  bool PressModeButton();  // next mode, wrapping at mode_count
  bool PressRateButton();  // next rate code 1..4, wrapping
  // Any 8-byte notification report, as it is.
  bool QueueNotification(const std::array<std::uint8_t, kNotifyLength>& report);

  static std::array<std::uint8_t, kGeneralPageSize> BuildGeneralPage(std::uint8_t sensor_index,
                                                                     const VirtualMouseModeConfig& mode);

 protected:
  int HandleSetFeature(int collection, std::span<const std::uint8_t> report) override;
  int HandleGetFeature(int collection, std::span<std::uint8_t> report) override;

 private:
  int HandleCommand(std::span<const std::uint8_t> report);
  int HandleData(std::span<const std::uint8_t> report);
  bool QueueNotifyLocked(std::uint8_t rate_code);

  int pointer_ = -1;
  int command_ = -1;
  int data_ = -1;
  int notify_ = -1;
  int mode_count_ = 3;
  VirtualMouseState state_;
};

}  // namespace nimbrel
