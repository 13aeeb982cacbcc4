#include "ui/main/areas.h"

namespace nimbrel {

DeviceKind SlotDevice(PageSlot slot) {
  switch (slot) {
    case PageSlot::kKeyboardPicture:
    case PageSlot::kKeyboardPage:
    case PageSlot::kKeyboardSide:
      return DeviceKind::kKeyboard;
    case PageSlot::kPadPage:
      return DeviceKind::kPad;
    default:
      return DeviceKind::kMouse;
  }
}

CPage* Area::Page(PageSlot slot) const {
  for (const auto& [s, page] : pages)
    if (s == slot) return page;
  return nullptr;
}

}  // namespace nimbrel
