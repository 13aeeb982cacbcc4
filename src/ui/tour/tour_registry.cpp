/*
 * Keeps the tour's list of states and builds picture file names; Add stamps each entry with the
 * area last set, so callers set the area before adding that area's states.
 */
#include "ui/tour/tour.h"

namespace nimbrel {

void TourRegistry::Add(std::string window, std::string state, TourState make) {
  entries_.push_back({std::move(window), std::move(state), std::move(make), current_area_});
}

namespace {

// Lowercases ASCII letters and turns every other character outside a-z, 0-9 and '-' into '-', so
// "Mouse 2" gives "mouse-2"; an empty part gives "x".
std::string Safe(const std::string& part) {
  std::string out;
  for (char c : part) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    out.push_back(ok ? c : '-');
  }
  return out.empty() ? std::string("x") : out;
}

}  // namespace

std::string TourFileName(const std::string& window, const std::string& state, const std::string& skin,
                         const std::string& lang) {
  return Safe(window) + "-" + Safe(state) + "-" + Safe(skin) + "-" + Safe(lang) + ".png";
}

}  // namespace nimbrel
