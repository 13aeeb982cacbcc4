// The keyboard area of the main window: the keyboard picture, the keyboard and pad lighting
// pages and the pad picture.
#include "ui/main/areas.h"
#include "ui/tour/tour.h"

namespace nimbrel {

std::unique_ptr<Area> MakeKeyboardArea(const AreaContext& /*ctx*/) { return nullptr; }

void AddKeyboardTour(TourContext& /*tour*/) {}

}  // namespace nimbrel
