// The mouse area of the main window: the DPI, report-rate, system and lighting pages and
// the mouse picture.
#include "ui/main/areas.h"
#include "ui/tour/tour.h"

namespace nimbrel {

std::unique_ptr<Area> MakeMouseArea(const AreaContext& /*ctx*/) { return nullptr; }

void AddMouseTour(TourContext& /*tour*/) {}

}  // namespace nimbrel
