/*
 * Builds the ordered item list of a mouse key's function menu and works out where that menu opens.
 * The inputs are the device description, the firmware variant, the current mode, the slot and the
 * translated texts. BuildFunctionMenu appends the top-level items first and keeps the index that
 * each add returns for the DPI, media and snipe parents. It then appends the submenu items, each
 * naming one of those indices as its parent. InDefaultTables and IsScrollKeySlot decide several
 * items, and TopLevelItems feeds FunctionMenuAnchor, which places the menu below or above the key
 * button.
 */
#include "ui/keys/function_menu.h"

#include "descriptions/key_info.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {

// The first matching entry in any mode's default table ends the search; the whole scan runs only
// when no entry holds fun_id.
bool InDefaultTables(const DeviceDescriptions& desc, std::uint32_t fun_id) {
  for (const auto& table : desc.g_defMsKey)
    for (const KeyInfo& ki : table)
      if (ki.FunID.get() == fun_id) return true;
  return false;
}

bool IsScrollKeySlot(const MouseDescription& ms, int slot) {
  // All ones means the mouse has no scroll-key slots; otherwise the low byte and the next byte
  // each name a slot, so ScrollKey 0x0302 gives slots 2 and 3.
  if (ms.ScrollKey == 0xFFFFFFFFu) return false;
  return static_cast<int>(ms.ScrollKey & 0xFF) == slot || static_cast<int>((ms.ScrollKey >> 8) & 0xFF) == slot;
}

int TopLevelItems(const std::vector<MenuItem>& items) {
  int n = 0;
  for (const MenuItem& m : items)
    if (m.parent == kMenuTopLevel) ++n;
  return n;
}

std::vector<MenuItem> BuildFunctionMenu(const FunctionMenuInput& in) {
  std::vector<MenuItem> items;
  const GlobalSettings& g = *in.gVar;
  const DeviceDescriptions& d = *in.desc;
  const MouseDescription& ms = d.Ms;
  // Without a lookup every text is empty, so every add_if_text item and every extra function is
  // left out, while add items still appear with empty captions.
  auto text = [&](const char* id) { return in.texts ? in.texts(id) : std::string(); };
  auto add = [&](const char* id, std::uint32_t fun, std::int32_t parent = kMenuTopLevel) {
    items.push_back({parent, static_cast<std::int32_t>(fun), QString::fromStdString(text(id))});
    // The returned index is the item's position in items, which is what submenu items store as
    // their parent.
    return static_cast<std::int32_t>(items.size() - 1);
  };
  auto add_if_text = [&](const char* id, std::uint32_t fun, std::int32_t parent = kMenuTopLevel) {
    if (!text(id).empty()) add(id, fun, parent);
  };
  // A scroll-key slot gets no macro, DPI-switch or snipe item.
  const bool scroll_slot = IsScrollKeySlot(ms, in.slot);

  add("tc_click", 0x1000011);
  add("tc_menu", 0x1000013);
  add("tc_middle", 0x1000012);
  add("tc_forward", 0x1000014);
  add("tc_back", 0x1000015);
  add_if_text("tc_scrollup", 0x1000018);
  add_if_text("tc_scrolldown", 0x1000019);
  if (ms.ShowMv != 0) {
    add("tc_mvl", 0x100001a);
    add("tc_mvr", 0x100001b);
  }
  if (InDefaultTables(d, 0x1000016)) add("tc_dclick", 0x1000016);
  add_if_text("tc_three", 0x1000017);
  if (in.mouse_connected && MsFwVariant(g).gun_capable && (in.cur_mode == 1 || ms.ShowPUBGMode1 != 0) &&
      ms.ShowPUBGMenu != 0) {
    add("tc_chiji1", 0xa0000c0);
    add("tc_chiji3", 0xa0000c2);
  }
  add_if_text("tc_fire", 0x80000a4);
  add("tc_combokey", 0x20000a1);
  if (InDefaultTables(d, 0x80000a7)) add("tc_rgb", 0x80000a7);
  if (InDefaultTables(d, 0x80000ae) && ms.RgbSW != 0) add("tc_rgbsw", 0x80000ae);
  if (ms.ShowReportSw != 0 && InDefaultTables(d, 0x80000ac)) add("tc_reportsw", 0x80000ac);
  if (!scroll_slot) add("tc_mac_def", 0x5000000);
  if (!text("tc_customkey").empty() && ms.dwCustomKey != 0) add("tc_customkey", 0x80000ad);
  if (!scroll_slot && InDefaultTables(d, 0x80000ab)) add("tc_mdsw", 0x80000ab);
  add("tc_key_off", 0x80000a2);
  if (ms.ShowKeySnip != 0) add("tc_keysnipe", 0x80000af);
  // ShowEx holds one byte per mode, and a mode outside 0..2 reads byte 0; with cur_mode 1 the test
  // looks at bits 8..15.
  const int mode = in.cur_mode < 0 || in.cur_mode > 2 ? 0 : in.cur_mode;
  if (in.mouse_connected && ((ms.ShowEx >> (8 * mode)) & 0xFF) != 0) {
    static const char* const kEx[] = {"tc_ex1", "tc_ex2", "tc_ex3", "tc_ex4", "tc_ex5", "tc_ex6"};
    for (std::uint32_t i = 0; i < 6; ++i) {
      // The extra functions stop at the first one without text, so their ids stay consecutive:
      // text for tc_ex1..tc_ex3 only gives 0xb000000..0xb000002.
      if (text(kEx[i]).empty()) break;
      add(kEx[i], 0xb000000 + i);
    }
  }
  const std::int32_t dpi = add("tc_dpi", 0x8000000);
  const std::int32_t media = add("tc_media", 0x4000000);
  const bool snipe_shown = ms.bSnipMenu && !scroll_slot;
  std::int32_t snipe = -1;
  if (snipe_shown) snipe = add("tc_snipe", 0x80000a6);

  add("tc_dpiadd", 0x80000a8, dpi);
  add("tc_dpisub", 0x80000a9, dpi);
  add("tc_dpiloop", 0x80000aa, dpi);
  if (ms.ShowDpiMin != 0) {
    add("tc_dpiaddmin", 0x80000d2, dpi);
    add("tc_dpisubmin", 0x80000d3, dpi);
  }

  add("tc_kbmedia_msel", 0x4000021, media);
  add("tc_PL", 0x4000022, media);
  add("tc_next_media", 0x4000025, media);
  add("tc_pre_media", 0x4000024, media);
  add("tc_stop", 0x4000023, media);
  add("tc_mute", 0x4000028, media);
  add("tc_vol_up", 0x4000026, media);
  add("tc_vol_dw", 0x4000027, media);
  add_if_text("tc_kbmedia_mail", 0x3000030, media);
  add_if_text("tc_kbmedia_cal", 0x3000031, media);
  add_if_text("tc_kbmedia_explore", 0x3000032, media);
  add_if_text("tc_kbmedia_main", 0x3000034, media);

  // Snipe levels are added only when the snipe parent exists and a sensor entry is current.
  if (snipe >= 0 && !ms.SnipMenu.empty() && d.CurrentSensorEntry() != nullptr) {
    for (std::uint8_t level : ms.SnipMenu) {
      // A level outside the sensor's list has no value to show or store.
      const int value = d.SnipeDpi(static_cast<std::uint32_t>(level) + 1);
      if (value <= 0) continue;
      // The level rides in the second byte of the snipe FunID: level 2 gives id 0x80002a6 and
      // shows the value of SnipeDpi(3).
      items.push_back({snipe, static_cast<std::int32_t>(0x80000a6u | (static_cast<std::uint32_t>(level) << 8)),
                       QString::number(value)});
    }
  }
  return items;
}

QPoint FunctionMenuAnchor(const QRect& button, int top_level_items, int screen_bottom) {
  const int height = kFunctionMenuItemHeight * top_level_items;
  // QRect::bottom() is the last pixel row, so bottom()+1 is just below the button. With bottom 900
  // and 10 top-level items, height is 220, and 900+1+220 passes a screen bottom of 1079. The menu
  // then opens at top-220 and ends at the button's top.
  if (button.bottom() + 1 + height > screen_bottom) return {button.left(), button.top() - height};
  return {button.left(), button.bottom() + 1};
}

}  // namespace nimbrel
