// The events a soak run draws from, and how often each comes: a weight per
// kind, drawn at random with a fixed seed so that a run can be repeated.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace nimbrel::soak {

enum class EventKind {
  kPressDpi,      // the DPI button: next level
  kPressMode,     // the mode button: next mode
  kPressRate,     // the rate button: next rate
  kDpiN,          // a notification naming a DPI position
  kModeN,         // a notification naming a mode
  kRateN,         // a notification naming a rate code
  kPlugMouse,     // the mouse unplugged and plugged in again (one plug cycle)
  kPlugKeyboard,  // the keyboard likewise
  kPlugPad,       // the pad likewise
  kSwitchKey,     // a switch key of the combo keyboard (changes the mouse's key set)
  kWait,          // a few idle milliseconds
  kCount
};

inline constexpr std::size_t kKinds = static_cast<std::size_t>(EventKind::kCount);

std::string_view KindName(EventKind kind);
bool IsPlugCycle(EventKind kind);

class EventMix {
 public:
  // "mixed" (the default), "plug" (mouse plug cycles only), "notify"
  // (notifications only), or "kind=weight,..." with the names KindName
  // gives. None for a spec that names no known kind or has no weight.
  static std::optional<EventMix> Parse(std::string_view spec);

  // Leaves a kind out (the switch keys without a combo keyboard).
  void Drop(EventKind kind) { weights_[static_cast<std::size_t>(kind)] = 0; }
  bool Empty() const;
  EventKind Draw(std::mt19937& random) const;
  std::string Describe() const;

 private:
  std::array<int, kKinds> weights_{};
};

}  // namespace nimbrel::soak
