// The keyboards' reports, byte by byte.
//
// First family (Tarn): a command report (id 5, six command bytes) on the
// command collection and a 1032-byte data report (id 6) on the data
// collection: byte 1 = block command, bytes 2..7 = header bytes per command,
// bytes 8.. = payload. Its key matrix holds 256 codes of 32 bits, each most
// significant byte first.
//
// Second family (Olm): one 505-byte report (id 9) whose bytes 1..504 are the
// key matrix, 126 codes of 32 bits, little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace nimbrel::keyboard {

inline constexpr std::uint8_t kTarnCmdReportId = 5;
inline constexpr int kTarnCmdLength = 7;  // id + six command bytes
inline constexpr int kTarnCmdCollectionLength = 6;
inline constexpr std::uint8_t kTarnDataReportId = 6;
inline constexpr int kTarnDataReportLength = 1032;
inline constexpr int kTarnPayloadOffset = 8;
inline constexpr int kTarnConfigLength = 136;
inline constexpr int kTarnMatrixCodes = 256;
inline constexpr int kTarnMatrixLength = kTarnMatrixCodes * 4;  // 1024
inline constexpr int kTarnMacroPageLength = 1024;
inline constexpr int kTarnLedMatrixLength = 792;  // 264 keys x 3 colour bytes
inline constexpr int kTarnEffectColoursOffset = 29;
inline constexpr int kTarnMaxEffectColours = kTarnDataReportLength - kTarnEffectColoursOffset;  // 1003

// Command and block bytes.
inline constexpr std::uint8_t kTarnReadConfig = 0x83;
inline constexpr std::uint8_t kTarnReadMatrix = 0x84;
inline constexpr std::uint8_t kTarnMatrixArea = 0xC8;
inline constexpr std::uint8_t kTarnWriteConfig = 0x03;
inline constexpr std::uint8_t kTarnWriteMatrix = 0x04;
inline constexpr std::uint8_t kTarnWriteMacro = 0x05;
inline constexpr std::uint8_t kTarnWriteEffectColours = 0x08;
inline constexpr std::uint8_t kTarnEffectColoursArea = 0xA8;
inline constexpr std::uint8_t kTarnWriteLedMatrix = 0x09;
inline constexpr std::uint8_t kTarnBlockSize = 0x40;  // header byte 4 of the kilobyte blocks

inline constexpr std::uint8_t kOlmReportId = 9;
inline constexpr int kOlmReportLength = 505;
inline constexpr int kOlmMatrixCodes = 126;
inline constexpr int kOlmMatrixLength = kOlmMatrixCodes * 4;  // 504

using TarnCmd = std::array<std::uint8_t, 6>;
using TarnCmdReport = std::array<std::uint8_t, kTarnCmdLength>;
using TarnDataReport = std::array<std::uint8_t, kTarnDataReportLength>;
using TarnMatrix = std::array<std::uint8_t, kTarnMatrixLength>;
using TarnConfig = std::array<std::uint8_t, kTarnConfigLength>;
using OlmReport = std::array<std::uint8_t, kOlmReportLength>;
using OlmMatrix = std::array<std::uint8_t, kOlmMatrixLength>;

TarnCmdReport BuildTarnCommand(const TarnCmd& c);
// A data report: header bytes 1, 2 and 4, payload from report byte `at`.
// Nothing when the payload does not fit.
std::optional<TarnDataReport> BuildTarnData(std::uint8_t command, std::uint8_t byte2, std::uint8_t byte4,
                                            std::span<const std::uint8_t> payload, int at = kTarnPayloadOffset);

OlmReport BuildOlmReport(const OlmMatrix& matrix);

// Codes of the key matrices. Positions outside the matrix are refused.
std::optional<std::uint32_t> TarnCode(std::span<const std::uint8_t> matrix, int position);
bool SetTarnCode(std::span<std::uint8_t> matrix, int position, std::uint32_t code);
std::optional<std::uint32_t> OlmCode(std::span<const std::uint8_t> matrix, int position);
bool SetOlmCode(std::span<std::uint8_t> matrix, int position, std::uint32_t code);

// Codes of the combo switch keys: with the switch on the key sends the
// key-switch code of virtual key k, otherwise its ordinary key.
constexpr std::uint32_t TarnSwitchCode(std::uint8_t vk) { return 0x04003000u + vk; }
constexpr std::uint32_t TarnKeyCode(std::uint8_t hid) { return hid; }
constexpr std::uint32_t OlmSwitchCode(std::uint8_t vk) { return (static_cast<std::uint32_t>(vk) << 24) + 0x00300001u; }
constexpr std::uint32_t OlmKeyCode(std::uint8_t hid) { return static_cast<std::uint32_t>(hid) << 16; }

// The combo's switch keys (the mouse description's KeySwVk and
// KeySwVkMatrix): up to three virtual keys and their matrix positions.
struct SwitchKeys {
  std::array<std::uint8_t, 3> vk{};
  std::array<std::uint8_t, 3> matrix{};
};

// HID keyboard usage of a virtual key (0 when unknown).
using VkToHidFunction = std::function<std::uint8_t(std::uint8_t vk)>;

enum class MatrixFamily { kTarn, kOlm };

// Puts the switch keys into a key matrix of the family: their key-switch
// codes when to_mouse, else their ordinary keys. Positions outside the
// matrix are logged and skipped. True when any code changed.
bool PlaceSwitchKeys(MatrixFamily family, std::span<std::uint8_t> matrix, const SwitchKeys& keys, bool to_mouse,
                     const VkToHidFunction& vk_to_hid);

}  // namespace nimbrel::keyboard
