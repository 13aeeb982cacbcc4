// The keys area of the main window: the key page, the function picker, the macro and bullet
// editors, the gun and fire pages.
#include "ui/main/areas.h"
#include "ui/tour/tour.h"

namespace nimbrel {

std::unique_ptr<Area> MakeKeysArea(const AreaContext& /*ctx*/) { return nullptr; }

void AddKeysTour(TourContext& /*tour*/) {}

}  // namespace nimbrel
