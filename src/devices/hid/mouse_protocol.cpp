/*
 * Converts between the mouse's fixed-size report arrays and driver values: builders prepend a
 * report id to command bytes or a block, BuildBlock lays out command byte, big-endian word and
 * payload, and the readers pull sensor index, DPI level and lift-off level out of a general-data
 * page. Optional results are empty for out-of-range arguments or, for the lift-off level, when
 * nothing matches.
 */
#include "devices/hid/mouse_protocol.h"

#include <algorithm>

namespace nimbrel::mouse {

CmdReport BuildCommand(const CmdBytes& c) {
  CmdReport report{};
  report[0] = kCmdReportId;
  std::copy(c.begin(), c.end(), report.begin() + 1);
  return report;
}

CmdBytes ParseCommand(const CmdReport& report) {
  CmdBytes c{};
  std::copy(report.begin() + 1, report.end(), c.begin());
  return c;
}

DataReport BuildDataReport(const DataBlock& block) {
  DataReport report{};
  report[0] = kDataReportId;
  std::copy(block.begin(), block.end(), report.begin() + 1);
  return report;
}

std::optional<DataBlock> BuildBlock(std::uint8_t command, std::uint16_t word, std::span<const std::uint8_t> payload,
                                    int at) {
  if (at < 0 || payload.size() > static_cast<std::size_t>(kMaxPayload - at)) return std::nullopt;
  DataBlock block{};
  // Block byte k is report byte k + 1.
  block[0] = command;
  // High byte first: kGunWord 0x0025 gives block bytes 0x00, 0x25, which are report bytes 2..3.
  block[1] = static_cast<std::uint8_t>(word >> 8);
  block[2] = static_cast<std::uint8_t>(word);
  // Block index 7 is report byte 8; block bytes 3..6 stay zero from the value-initialised array.
  std::copy(payload.begin(), payload.end(), block.begin() + (kPayloadOffset - 1) + at);
  return block;
}

GeneralPage ParseGeneral(const DataReport& report) {
  GeneralPage page{};
  std::copy_n(report.begin() + kPayloadOffset, kGeneralReadLength, page.begin());
  return page;
}

std::optional<std::uint8_t> GeneralCommand(int page) {
  if (page < 1 || page > kModeCount) return std::nullopt;
  // Page number in the high nibble: page 2 gives 0x21.
  return static_cast<std::uint8_t>(0x01 | (page << 4));
}

std::optional<std::uint8_t> MatrixCommand(int mode) {
  if (mode < 1 || mode > kModeCount) return std::nullopt;
  return static_cast<std::uint8_t>(0x02 | (mode << 4));
}

std::optional<DataBlock> BuildGunBlock(std::span<const std::uint32_t> colours, std::uint8_t mode_byte) {
  if (colours.size() > static_cast<std::size_t>(kGunCount)) return std::nullopt;
  std::array<std::uint8_t, kGunCount * 3> rgb{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(colours[i]);            // R
    rgb[3 * i + 1] = static_cast<std::uint8_t>(colours[i] >> 8);   // G
    rgb[3 * i + 2] = static_cast<std::uint8_t>(colours[i] >> 16);  // B
  }
  auto block = BuildBlock(kGunBlock, kGunWord, rgb);
  // Block index 43 is report byte 44; it is set only when the block was built.
  if (block) (*block)[kGunModeByte - 1] = mode_byte;
  return block;
}

int SensorIndex(const GeneralPage& page) { return page[kGeneralSensorByte] & 0x3F; }

bool IsBlankPage(const GeneralPage& page) {
  return std::all_of(page.begin(), page.end(), [](std::uint8_t b) { return b == 0xFF; });
}

int CurrentDpiLevel(const GeneralPage& page, int dm) {
  const int wanted = page[kGeneralLevelByte] >> 4;
  const unsigned disabled = page[kGeneralDisabledByte];
  int enabled = 0;
  for (int level = 0; level < dm; ++level) {
    // The mask has eight bits; levels above them count as enabled.
    if (level < 8 && (disabled >> level) & 1) continue;
    // With disabled mask 0b0010 and wanted 2: level 0 counts 1, level 1 is skipped, level 2 counts
    // 2 and is returned.
    if (++enabled == wanted) return level;
  }
  // Reached when wanted is 0 or exceeds the number of enabled levels below dm.
  return wanted;
}

std::optional<int> CurrentLodLevel(const GeneralPage& page, int levels, std::uint32_t lod_val) {
  std::optional<int> found;
  // lod_val holds eight nibbles; more levels cannot be told apart.
  const int n = std::min(levels, 8);
  for (int i = 0; i < n; ++i) {
    // There is no break, so the last match wins: lod_val 0x321 and byte 121 equal to 2 give level
    // 1.
    if (((lod_val >> (4 * i)) & 0xF) == page[kGeneralLodByte]) found = i;
  }
  return found;
}

}  // namespace nimbrel::mouse
