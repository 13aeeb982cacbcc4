// Runs the tour (nimbrel --tour DIR): every registered state on every
// bundled skin and language, each on a fresh main window over a fresh
// per-user data folder, with the virtual devices; writes the PNG files and
// index.html. 0 when every picture was written. NIMBREL_TOUR_ONLY=word,...
// renders only the states whose "<window>-<state>" contains one of the words.
#pragma once

#include <filesystem>
#include <optional>

namespace nimbrel {

class TourContext;

int RunTour(const std::filesystem::path& dir, const std::optional<std::filesystem::path>& data_dir);

// The window's own states: the main window in its views, the pop-ups in
// each mode, the menus, the driver settings.
void AddWindowTour(TourContext& tour);

}  // namespace nimbrel
