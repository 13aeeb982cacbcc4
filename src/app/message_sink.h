// Posting a private message to the main thread. Worker threads (service,
// apply, monitor) meet the main thread only through this.
#pragma once

#include <cstdint>

namespace nimbrel {

// Private message numbers; each subsystem adds its own here so that the
// numbers stay unique in one place.
namespace msg {
inline constexpr std::uint32_t kTrayNotify = 1132;     // 0x46C, tray icon callback
inline constexpr std::uint32_t kApplyProgress = 1067;  // progress value / close
inline constexpr std::uint32_t kMenuChoice = 1143;     // skinned menu choice
inline constexpr std::uint32_t kSwitchKey = 1435;      // combo key-switch key
inline constexpr std::uint32_t kDeviceBehavior = 2027; // mouse notification
inline constexpr std::uint32_t kMonitorNotify = 2030;  // accepted from outside, only logged
inline constexpr std::uint32_t kSliderValue = 2048;    // slider value (released)
inline constexpr std::uint32_t kSliderMoving = 2049;   // slider value (dragging)
}  // namespace msg

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

}  // namespace nimbrel
