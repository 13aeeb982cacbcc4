// The pad's one report (feature, 27 bytes): byte 0 = id 0x30, bytes 1..26 =
// the general data (two device bytes sent back as read, effect, speed and
// brightness, option, then up to seven colours R, G, B).
#pragma once

#include <array>
#include <cstdint>

namespace nimbrel::pad {

inline constexpr std::uint8_t kReportId = 0x30;
inline constexpr int kReportLength = 27;
inline constexpr int kGeneralLength = 26;

using Report = std::array<std::uint8_t, kReportLength>;
using General = std::array<std::uint8_t, kGeneralLength>;

Report BuildReport(const General& general);
General ParseReport(const Report& report);

}  // namespace nimbrel::pad
