/*
 * Maps each page slot to its device, with unlisted slots going to the mouse, and finds an area's
 * page by its slot.
 */
#include "ui/main/areas.h"

namespace nimbrel {

DeviceRole SlotDevice(PageSlot slot) {
  switch (slot) {
    case PageSlot::kKeyboardPicture:
    case PageSlot::kKeyboardPage:
    case PageSlot::kKeyboardSide:
      return DeviceRole::kKeyboard;
    case PageSlot::kPadPage:
      return DeviceRole::kPad;
    default:
      return DeviceRole::kMouse;
  }
}

// Linear search over the few pages; the first match wins, and nullptr comes back when the area
// never filled that slot.
CPage* Area::Page(PageSlot slot) const {
  for (const auto& [s, page] : pages)
    if (s == slot) return page;
  return nullptr;
}

}  // namespace nimbrel
