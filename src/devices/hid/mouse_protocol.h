// The mouse's reports, byte by byte: building what goes out and reading
// what comes back. No transfers here; CDrvVesk sends and receives.
//
// Command report (feature, command collection): byte 0 = id 5, bytes 1..5 =
// command bytes c0..c4.
// Data report (feature, data collection, 520 bytes): byte 0 = id 4, byte 1 =
// block command, bytes 2..3 = a fixed big-endian word per command, bytes
// 4..7 = 0, bytes 8.. = payload. The last byte is always 0, so a block (bytes
// 1..518) carries at most 511 payload bytes.
// Notification report (input, 8 bytes): byte 0 = id 7.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace nimbrel::mouse {

inline constexpr std::uint8_t kCmdReportId = 5;
inline constexpr int kCmdReportLength = 6;
inline constexpr std::uint8_t kDataReportId = 4;
inline constexpr int kDataReportLength = 520;
inline constexpr std::uint8_t kNotifyReportId = 7;
inline constexpr int kNotifyReportLength = 8;

inline constexpr int kDataBlockLength = 518;        // report bytes 1..518
inline constexpr int kPayloadOffset = 8;            // first payload byte of a data report
inline constexpr int kMaxPayload = kDataBlockLength + 1 - kPayloadOffset;  // 511
inline constexpr int kGeneralReadLength = 500;      // report bytes 8..507
inline constexpr int kGeneralWriteLength = 140;     // what the apply sends
inline constexpr int kMatrixLength = 80;            // 20 codes of 32 bits
inline constexpr int kMacroLength = 510;
inline constexpr int kGunCount = 21;
inline constexpr int kModeCount = 3;

// Command bytes.
inline constexpr std::uint8_t kCmdMode = 0x02;
inline constexpr std::uint8_t kCmdDebounce = 0x1A;
inline constexpr std::uint8_t kCmdLiftOff = 0x1B;

// Block commands and their fixed words.
inline constexpr std::uint16_t kGeneralWord = 0x007B;
inline constexpr std::uint16_t kMatrixWord = 0x0050;
inline constexpr std::uint8_t kMacroBlock = 0x30;
inline constexpr std::uint16_t kMacroWord = 0x0200;
inline constexpr std::uint8_t kGunBlock = 0x32;
inline constexpr std::uint16_t kGunWord = 0x0025;
// Report byte 44 (payload byte 36, the red byte of gun 13) carries the
// per-mode byte of the profile instead.
inline constexpr int kGunModeByte = 44;

using CmdBytes = std::array<std::uint8_t, 5>;
using CmdReport = std::array<std::uint8_t, kCmdReportLength>;
using DataReport = std::array<std::uint8_t, kDataReportLength>;
using DataBlock = std::array<std::uint8_t, kDataBlockLength>;
using GeneralPage = std::array<std::uint8_t, kGeneralReadLength>;

CmdReport BuildCommand(const CmdBytes& c);
CmdBytes ParseCommand(const CmdReport& report);

// Report = id 4, the block, a final 0.
DataReport BuildDataReport(const DataBlock& block);
// The block of a data command: block command, fixed word, payload at
// payload byte `at` (0 = report byte 8). Nothing when the payload does not
// fit.
std::optional<DataBlock> BuildBlock(std::uint8_t command, std::uint16_t word, std::span<const std::uint8_t> payload,
                                    int at = 0);
GeneralPage ParseGeneral(const DataReport& report);

// Block command bytes per page or mode 1..3 (0x11/0x21/0x31 general data,
// 0x12/0x22/0x32 key matrix); nothing outside 1..3.
std::optional<std::uint8_t> GeneralCommand(int page);
std::optional<std::uint8_t> MatrixCommand(int mode);

// The gun block: 21 colours (0x00BBGGRR) as R, G, B from payload byte 0,
// then report byte 44 replaced by mode_byte.
std::optional<DataBlock> BuildGunBlock(std::span<const std::uint32_t> colours, std::uint8_t mode_byte);

// --- Reading general data (positions are payload bytes) ---

// Bits 0..5 of byte 1: the sensor index the mouse reports.
int SensorIndex(const GeneralPage& page);

// A page that is 0xFF throughout was never written (erased flash) or came
// from a mouse that did not answer properly.
bool IsBlankPage(const GeneralPage& page);

// The current DPI level: c = byte 3 >> 4 (1-based position among the
// enabled levels), byte 4 = disabled mask; walking the levels 0..dm-1 and
// counting the enabled ones, the level where the count reaches c; c itself
// when none does.
int CurrentDpiLevel(const GeneralPage& page, int dm);

// The lift-off level: the last level i < levels whose nibble i of lod_val
// equals byte 121; nothing when none does.
std::optional<int> CurrentLodLevel(const GeneralPage& page, int levels, std::uint32_t lod_val);

inline constexpr int kGeneralSensorByte = 1;
inline constexpr int kGeneralLevelByte = 3;
inline constexpr int kGeneralDisabledByte = 4;
inline constexpr int kGeneralLodByte = 121;

}  // namespace nimbrel::mouse
