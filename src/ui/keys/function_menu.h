// The function menu of a mouse key: which items the key page offers for a
// slot, in the page's order, with the DPI, media and snipe submenus, and
// where the menu opens. Kept apart from the page so that the conditions can
// be checked item by item.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

#include "descriptions/device_descriptions.h"
#include "model/key_context.h"
#include "ui/controls/skin_menu.h"

namespace nimbrel {

inline constexpr int kFunctionMenuWidth = 178;
inline constexpr int kFunctionMenuItemHeight = 22;

struct FunctionMenuInput {
  const GlobalSettings* gVar = nullptr;
  const DeviceDescriptions* desc = nullptr;
  TextLookup texts;
  bool mouse_connected = false;  // present and connected
  int cur_mode = 0;
  int slot = 0;
};

// Every item, top level first in order, submenu items after their parent
// (MenuItem::parent = the parent's index). Item ids are the FunIDs.
// There is no cap on the number of items.
std::vector<MenuItem> BuildFunctionMenu(const FunctionMenuInput& in);

// Whether some default key table of any mode holds exactly fun_id.
bool InDefaultTables(const DeviceDescriptions& desc, std::uint32_t fun_id);
// Whether slot is one of the two ScrollKey slots.
bool IsScrollKeySlot(const MouseDescription& ms, int slot);

int TopLevelItems(const std::vector<MenuItem>& items);

// Where the menu opens for a key button (global coordinates): at the
// button's left edge, below it, or upward ending at its top when the menu's
// height (22 pixels per top-level item) would pass the screen's bottom.
QPoint FunctionMenuAnchor(const QRect& button, int top_level_items, int screen_bottom);

}  // namespace nimbrel
