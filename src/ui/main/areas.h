// The three areas of the main window whose pages come from their own
// folders: the keys (key page, function picker, macro and bullet editors,
// gun and fire pages), the mouse (DPI, rate, system and lighting pages,
// mouse picture) and the keyboard (keyboard picture and lighting, pad page
// and picture).
//
// The main window calls each area's Make function once, while it builds
// itself from the skin; the area creates its pages as children of
// AreaContext::window and lists them in Area::pages by slot. From then on the
// window owns the pages (Qt children): it sizes and places them, shows those
// of the selected device, and drives the four page operations (load, save,
// texts, skin) on all of them alike. The area object lives as long as the
// window and hears the events below; it is destroyed before the pages, so
// neither it nor a page may delete or reach the other in a destructor.
//
// An area whose device is not configured (no mouse: MsFw 0, and so on)
// leaves the slots empty; an area may return none at all.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/device_role.h"
#include "ui/main/page.h"

class QKeyEvent;
class QWidget;

namespace nimbrel {

class TourContext;

// The places a page can take in the main window. The window gives each slot
// its rectangle (SlotRect); a page takes that rectangle's top-left corner and
// keeps the size it gave itself (setFixedSize in its constructor), except
// where a slot below fixes the size. All in window pixels, for the bundled
// layout (ptKeyMsDlg 30,40; ptMsMarkDlg 340,63; ptDpiDlg 743,41; rcKB
// 280,180,954,365; ptPadDlg 360,100; main_nr.png 1010 x 670).
enum class PageSlot {
  // Mouse (shown when the mouse is selected).
  kMouseKeys,      // key page: ptKeyMsDlg, 240 wide, as high as the key list
                   // (the window computes it; 290 by default) - size fixed
  kMousePicture,   // mouse picture: ptMsMarkDlg, its own size (300 x 420)
  kMouseDpi,       // under header 0 of the right column: 245 wide, own height
  kMouseLighting,  // under header 1
  kMouseSystem,    // under header 2
  kMouseRate,      // under header 3
  kMouseFifth,     // under a fifth header, when the area offers that page
  // Keyboard (shown when the keyboard is selected).
  kKeyboardPicture,  // rcKB: the picture's rectangle - size fixed
  kKeyboardPage,     // below the picture: rcKB's left and width, from 10
                     // below it down to 10 above the reset button
  kKeyboardSide,     // left column: ptKeyMsDlg, 240 x 290 - size fixed
  // Pad (shown when the pad is selected).
  kPadPage,          // ptPadDlg, its own size (picture and lighting controls)
};

inline constexpr int kPageSlotCount = static_cast<int>(PageSlot::kPadPage) + 1;

// Which device a slot belongs to.
DeviceRole SlotDevice(PageSlot slot);

// What an area is given to build its pages.
struct AreaContext {
  UiServices* services = nullptr;  // never null; lives as long as the window
  // The main window: parent of every page and receiver of the private
  // messages pages post (PostUiMessage(window, ...)): 1153 a keyboard key
  // was clicked, 1154 for the keyboard page, 1430 matrix view state, 1645
  // SetModalFlag.
  QWidget* window = nullptr;
  // The main background (main_nr.png) as loaded now; pages cut their slices
  // from it (PageBackground). The window renews it before it calls
  // ReloadSkin on the pages.
  std::function<const QImage&()> background;
  // The slot's rectangle in the window, as laid out now.
  std::function<QRect(PageSlot)> slot_rect;
};

// An area built into the window. Every hook has a default that does nothing,
// so an area overrides only what it needs; the window calls them on the GUI
// thread only.
class Area {
 public:
  virtual ~Area() = default;

  // The pages by slot; filled by the Make function. A slot may be missing.
  std::vector<std::pair<PageSlot, CPage*>> pages;
  CPage* Page(PageSlot slot) const;

  // The device list selected kind; the window has shown the slots of that
  // device and hidden the others.
  virtual void DeviceSelected(DeviceRole) {}
  // After every page's LoadFromProfile for a profile switch, a mode switch
  // (SwitchMode, SyncMode, a mode reported by the mouse) or a key-set switch.
  virtual void ProfileShown() {}
  // The mouse reported a DPI level (0-based, among the levels in use) or a
  // report rate (code 1..4); the window has formed the notification.
  virtual void DpiLevelReported(int /*level*/) {}
  virtual void RateReported(int /*code*/) {}
  // The current sensor changed (a mouse with another sensor was plugged in).
  virtual void SensorChanged(int /*sensor*/) {}
  // A device arrived or left.
  virtual void DeviceStatus(DeviceRole, bool /*connected*/) {}
  // A modal pop-up opened (true) or closed (false) over the window; the
  // pictures stop reacting to the pointer meanwhile.
  virtual void SetModalFlag(bool /*on*/) {}
  // A private message posted to the window that this area's pages use
  // (1153, 1154, 1430, ...). True when taken; the window offers it to the
  // keyboard area first, then to the keys area, then to the mouse area.
  virtual bool HandleMessage(std::uint32_t /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {
    return false;
  }
  // The window's keyboard filter: true while a page captures typed keys (the
  // keyboard colour page); the window then hands it every key press.
  virtual bool CapturesKeys() const { return false; }
  virtual void KeyCaptured(const QKeyEvent&) {}
  // Apply step 1: false when the current profile must not be applied (the
  // area has shown why, e.g. tc_chiji7 for gun keys).
  virtual bool ReadyToApply(DeviceRole) { return true; }
  // Reset step 3, after the window reloaded the device's pages from the
  // reset profile (the DPI page takes the default level here).
  virtual void AfterReset(DeviceRole) {}
  // Keys area: the macro and bullet buttons (modal editors), and the
  // keyboard function picker for a key of the keyboard description
  // (message 1153 when the keyboard area did not take it).
  virtual void OpenMacroEditor() {}
  virtual void OpenBulletEditor() {}
  virtual void OpenKeyboardPicker(int /*key*/) {}
  // At exit and at the end of the session: close every editor and pop-up of
  // this area, innermost first, storing what they hold as their OK would.
  virtual void CloseEditors() {}
};

std::unique_ptr<Area> MakeKeysArea(const AreaContext& ctx);
std::unique_ptr<Area> MakeMouseArea(const AreaContext& ctx);
// The large images the mouse area is built from.
std::vector<std::filesystem::path> MouseAreaImageFiles(const SkinContext& ctx);
std::unique_ptr<Area> MakeKeyboardArea(const AreaContext& ctx);

// The tour of each area (nimbrel --tour DIR): registers the windows and
// states the area can show. See ui/tour/tour.h.
void AddKeysTour(TourContext& tour);
void AddMouseTour(TourContext& tour);
void AddKeyboardTour(TourContext& tour);

}  // namespace nimbrel
