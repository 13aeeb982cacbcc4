// The built-in DPI tables of the sensor chips the mouse family can carry:
// for each chip the DPI values it can be set to, in ascending order, with
// the one-byte code that selects each value on the mouse (hw) and the code
// the DPI-lock ("snipe") functions use for it (lk). A mouse description may
// replace a chip's list and codes; the change is made in the table itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace nimbrel {

inline constexpr int kSensorTableEntries = 17;
inline constexpr int kMaxSensorDpi = 250;
inline constexpr int kMaxDpiLevels = 10;

struct SensorDpiEntry {
  std::int32_t nSensor = 0;  // chip number, e.g. 0x3360
  std::int32_t nCount = 0;   // values in use, 0..kMaxSensorDpi
  std::array<std::int32_t, kMaxSensorDpi> dpi{};
  std::array<std::uint8_t, kMaxSensorDpi> hw{};
  std::array<std::uint8_t, kMaxSensorDpi> lk{};

  std::span<const std::int32_t> Values() const { return {dpi.data(), static_cast<std::size_t>(nCount)}; }
};

struct SensorDpiTable {
  std::array<SensorDpiEntry, kSensorTableEntries> entries{};
};

// Fills the table with the built-in lists and codes. When the diagnostic log
// is on, each entry's list goes to the log as "    nDpi= v1,v2,...".
void BuildSensorDpiTable(SensorDpiTable& table);

// The sensor id for the sensor index a mouse reports (bits 0..5 of its
// general data); 0 for an index without a chip.
int GetSenosr(int nValue);

SensorDpiEntry* FindSensorDpiEntry(SensorDpiTable& table, int nSensor);
const SensorDpiEntry* FindSensorDpiEntry(const SensorDpiTable& table, int nSensor);

// hw code of the value that equals dpi exactly; 0 when the sensor or the
// value is not in the table.
std::uint8_t DpiToHwCode(const SensorDpiTable& table, int nSensor, int dpi);

// The value at index i of the sensor's list; 0 when the sensor has no entry
// or i is negative or not below its count.
int DpiAt(const SensorDpiTable& table, int nSensor, int i);

// The built-in default DPI levels of a sensor (empty for chips without a
// default list: their description's own list stands).
std::span<const std::int32_t> DefaultDpiLevels(int nSensor);

// Default colours of the ten DPI levels (0x00BBGGRR).
inline constexpr std::array<std::uint32_t, kMaxDpiLevels> kDefaultDpiColours = {
    0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0, 0, 0, 0};

}  // namespace nimbrel
