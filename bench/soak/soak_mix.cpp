/*
 * Turns a mix spec into one weight per event kind, draws kinds at random in proportion to those
 * weights, and prints the non-zero weights back. kNames is indexed by EventKind's numeric value,
 * so KindOf, KindName and Describe all depend on its order matching the enum. Parse expands the
 * presets "mixed", "plug" and "notify" into the same kind=weight form and then parses that text.
 * Drop can zero a weight afterwards, and Draw needs a non-empty mix, because a zero total would
 * give the distribution the range 0..-1.
 */
#include "soak/soak_mix.h"

#include <charconv>
#include <numeric>

namespace nimbrel::soak {
namespace {

// The order must follow EventKind, since a kind's value is its index here.
constexpr std::array<std::string_view, kKinds> kNames = {
    "press-dpi", "press-mode", "press-rate", "dpi", "mode", "rate", "plug-mouse", "plug-keyboard",
    "plug-pad",  "switch-key", "wait"};

std::optional<EventKind> KindOf(std::string_view name) {
  for (std::size_t i = 0; i < kKinds; ++i) {
    if (kNames[i] == name) return static_cast<EventKind>(i);
  }
  return std::nullopt;
}

}  // namespace

// at() throws std::out_of_range for kCount or any larger value.
std::string_view KindName(EventKind kind) { return kNames.at(static_cast<std::size_t>(kind)); }

bool IsPlugCycle(EventKind kind) {
  return kind == EventKind::kPlugMouse || kind == EventKind::kPlugKeyboard || kind == EventKind::kPlugPad;
}

std::optional<EventMix> EventMix::Parse(std::string_view spec) {
  // Notifications are seven in ten events, plug cycles one in ten (six of
  // them the mouse's), switch keys and idle moments the rest: a day of use
  // through docks and flaky cables, squeezed.
  if (spec.empty() || spec == "mixed") spec = "press-dpi=20,press-mode=10,press-rate=10,dpi=10,mode=10,rate=10,"
                                              "plug-mouse=6,plug-keyboard=2,plug-pad=2,switch-key=10,wait=10";
  else if (spec == "plug") spec = "plug-mouse=1";
  else if (spec == "notify") spec = "press-dpi=2,press-mode=1,press-rate=1,dpi=1,mode=1,rate=1";
  EventMix mix;
  // Splits on commas. A trailing comma, as in "wait=1,", leaves an empty rest and ends the loop,
  // so it is accepted. A leading or doubled comma gives an empty item with no '=', and Parse
  // fails.
  while (!spec.empty()) {
    const std::size_t comma = spec.find(',');
    const std::string_view item = spec.substr(0, comma);
    spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto kind = KindOf(item.substr(0, eq));
    int weight = -1;
    const std::string_view number = item.substr(eq + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), weight);
    // Rejects an unknown name, text that is not a number, trailing characters such as "5x", and
    // negative weights. A weight of 0 is allowed.
    if (!kind || ec != std::errc() || end != number.data() + number.size() || weight < 0) return std::nullopt;
    // A repeated kind keeps its last weight: "wait=1,wait=4" gives 4.
    mix.weights_[static_cast<std::size_t>(*kind)] = weight;
  }
  // A spec whose weights are all zero is refused, so a parsed mix can always be drawn from.
  if (mix.Empty()) return std::nullopt;
  return mix;
}

bool EventMix::Empty() const { return std::accumulate(weights_.begin(), weights_.end(), 0) == 0; }

// With the "mixed" weights the total is 100. A pick of 0..19 gives press-dpi, 20..29 press-mode,
// 30..39 press-rate, and so on, each kind taking a slice as wide as its weight.
EventKind EventMix::Draw(std::mt19937& random) const {
  const int total = std::accumulate(weights_.begin(), weights_.end(), 0);
  int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
  for (std::size_t i = 0; i < kKinds; ++i) {
    if (pick < weights_[i]) return static_cast<EventKind>(i);
    pick -= weights_[i];
  }
  // Not reached while the total is positive, because pick is always below the sum of the weights.
  return EventKind::kWait;
}

// Zero weights are skipped. After Drop(kSwitchKey), "mixed" prints without switch-key.
std::string EventMix::Describe() const {
  std::string text;
  for (std::size_t i = 0; i < kKinds; ++i) {
    if (weights_[i] == 0) continue;
    if (!text.empty()) text += ',';
    text += kNames[i];
    text += '=';
    text += std::to_string(weights_[i]);
  }
  return text;
}

}  // namespace nimbrel::soak
