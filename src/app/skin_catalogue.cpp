/*
 * Holds a static table of the files each skin must supply. Each entry is tagged with the window
 * that draws it, where the file lives and which device family needs it, and SkinFiles exposes the
 * table read-only. An entry left at its defaults is needed in every listed skin's folder by every
 * product. The place field says whether a path is relative to each skin folder or to the default
 * skins folder, and a family limits the entry to products that configure that device. Besides
 * PNGs, the table asks for .skn lighting previews and .bmp menu images, some in subfolders such as
 * mouse/ and chiji/.
 */
#include "app/skin_catalogue.h"

namespace nimbrel {
namespace {

using P = SkinPlace;
using F = DeviceRole;

// Entries are grouped by the window that uses them. A path appears more than once when it is
// needed in more than one place or by more than one audience. slider2.png is required in the
// default folder for the pad and in every skin for all products. mouse/mouse_nr.png and
// mouse/mouse_dn.png are required both in every skin and in the default folder. Names that differ
// only in case, such as Check_nr.png and check_nr.png, are separate entries.
constexpr SkinFile kFiles[] = {
    // main window
    {"main_nr.png", "main window"},
    {"header_nr.png", "main window (device header)"},
    {"header_ov.png", "main window (device header)"},
    {"ms.png", "main window (device list)", P::kEverySkin, F::kMouse},
    {"kb.png", "main window (device list)", P::kEverySkin, F::kKeyboard},
    {"pad.png", "main window (device list)", P::kEverySkin, F::kPad},
    {"min_nr.png", "main window (minimise button)"},
    {"min_ov.png", "main window (minimise button)"},
    {"exit_nr.png", "main window and pop-ups (close button)"},
    {"exit_ov.png", "main window and pop-ups (close button)"},
    {"add_nr.png", "main window, macro and bullet pages (add button)"},
    {"add_ov.png", "main window, macro and bullet pages (add button)"},
    {"del_nr.png", "main window, macro and bullet pages (delete button)"},
    {"del_ov.png", "main window, macro and bullet pages (delete button)"},
    {"btn_nr.png", "main window and pages (buttons)"},
    {"btn_ov.png", "main window and pages (buttons)"},
    {"button3_nr.png", "main window and pop-ups (apply, reset, OK, Cancel)"},
    {"button3_ov.png", "main window and pop-ups (apply, reset, OK, Cancel)"},
    {"combo_nr.png", "main window (profile selector) and drop-downs"},
    {"combo_ov.png", "main window (profile selector) and drop-downs"},
    {"dot_nr.png", "main window (profile menu button)"},
    {"dot_ov.png", "main window (profile menu button)"},
    {"drvset_nr.png", "main window (driver settings button)"},
    {"drvset_ov.png", "main window (driver settings button)"},
    {"devstatus_nr.png", "main window (device status button)"},
    {"devstatus_ov.png", "main window (device status button)"},
    // pop-ups
    {"msg_nr.png", "message pop-ups (background)", P::kDefaultSkin},
    {"msgico.png", "message pop-ups (icon)"},
    {"notify.png", "on-screen notification", P::kDefaultSkin},
    {"progress_nr.png", "progress window", P::kDefaultSkin},
    {"progress_ov.png", "progress window (bar)"},
    {"Check_nr.png", "pop-ups (check boxes)"},
    {"Check_dn.png", "pop-ups (check boxes)"},
    {"pickfundlg.png", "function picker"},
    // check boxes, drop-downs, sliders
    {"check_nr.png", "pages (check boxes)"},
    {"check_ov.png", "pages (check boxes)"},
    {"check_dn.png", "pages (check boxes)"},
    {"combo2_nr.png", "pages (effect, insert and value drop-downs)"},
    {"combo2_ov.png", "pages (effect, insert and value drop-downs)"},
    {"radio_nr.png", "pages (radio buttons)"},
    {"radio_ov.png", "pages (radio buttons)"},
    {"radio_dn.png", "pages (radio buttons)"},
    {"bar.png", "sliders (track)"},
    {"bar_ov.png", "sliders (fill)"},
    {"bar_dot.png", "sliders (scale)"},
    {"slider2.png", "pad lighting page (slider thumb)", P::kDefaultSkin, F::kPad},
    {"slider2.png", "sliders (thumb)"},
    {"mouse/slider.png", "mouse pages (slider thumb)", P::kEverySkin, F::kMouse},
    {"mouse/dpi-bar.png", "DPI page (slider)", P::kEverySkin, F::kMouse},
    {"mouse/dpi-bar-ov.png", "DPI page (slider)", P::kEverySkin, F::kMouse},
    {"mouse/dpigrid_nr.png", "DPI page (level tiles)", P::kEverySkin, F::kMouse},
    {"mouse/dpigrid_dn.png", "DPI page (level tiles)", P::kEverySkin, F::kMouse},
    // lighting pages
    {"up_nr.png", "lighting pages"},
    {"up_dn.png", "lighting pages"},
    {"down_nr.png", "lighting pages"},
    {"down_dn.png", "lighting pages"},
    {"lbtn_nr.png", "lighting pages"},
    {"lbtn_ov.png", "lighting pages"},
    {"rbtn_nr.png", "lighting pages"},
    {"rbtn_ov.png", "lighting pages"},
    {"cow_nr.png", "lighting pages (direction)"},
    {"cow_dn.png", "lighting pages (direction)"},
    {"acow_nr.png", "lighting pages (direction)"},
    {"acow_dn.png", "lighting pages (direction)"},
    // pictures
    {"mouse/mouse_nr.png", "mouse picture", P::kEverySkin, F::kMouse},
    {"mouse/mouse_dn.png", "mouse picture", P::kEverySkin, F::kMouse},
    {"mouse/mouse_nr.png", "mouse picture", P::kDefaultSkin, F::kMouse},
    {"mouse/mouse_dn.png", "mouse picture", P::kDefaultSkin, F::kMouse},
    {"mouse/mouse2_nr.png", "mouse picture", P::kDefaultSkin, F::kMouse},
    {"mouse/ms_mk.skn", "mouse picture (lighting preview)", P::kDefaultSkin, F::kMouse},
    {"button2_nr.png", "key assignment page (key buttons)", P::kEverySkin, F::kMouse},
    {"button2_ov.png", "key assignment page (key buttons)", P::kEverySkin, F::kMouse},
    {"keyimg.png", "keyboard picture", P::kDefaultSkin, F::kKeyboard},
    {"pad_nr.png", "pad picture", P::kDefaultSkin, F::kPad},
    {"pd_mk.skn", "pad picture (lighting preview)", P::kDefaultSkin, F::kPad},
    // macro, bullet, gun and fire-key pages
    {"recbtn_nr.png", "macro editor (record button)"},
    {"recbtn_dn.png", "macro editor (record button)"},
    {"close.png", "macro tree (closed group)"},
    {"open.png", "macro tree (open group)"},
    {"flag.png", "bullet editor"},
    {"fire.png", "bullet editor"},
    {"firekeylogo.png", "fire key page", P::kEverySkin, F::kMouse},
    {"chiji/chiji_nr.png", "gun preset page", P::kEverySkin, F::kMouse},
    {"UP_N.png", "macro editor (event list)"},
    {"DN_N.png", "macro editor (event list)"},
    {"MV_N.png", "macro editor (event list)"},
    {"SR_N.png", "macro editor (event list)"},
    {"TM_N.png", "macro editor (event list)"},
    {"button_nr.png", "function picker (capture box)"},
    // skinned menus
    {"menu_nr.bmp", "skinned menus"},
    {"menu_ov.bmp", "skinned menus"},
    {"menusub_nr.bmp", "skinned menus (submenu item)"},
    {"menusub_ov.bmp", "skinned menus (submenu item)"},
};

}  // namespace

// The span views the static array, so the span and its string_views stay valid for the whole run
// and can be kept without copying. Iteration follows the table's order, repeated paths included.
std::span<const SkinFile> SkinFiles() { return kFiles; }

}  // namespace nimbrel
