// The mouse area of the main window: the DPI, report-rate, system and
// lighting pages and the mouse picture, and how the window's events reach
// them (the mouse's DPI and rate buttons, a sensor change, a reset).
#include <QLineEdit>

#include "descriptions/device_descriptions.h"
#include "model/profile_store.h"
#include "ui/controls/png_btn.h"
#include "ui/main/areas.h"
#include "ui/mouse/color_panel_dlg.h"
#include "ui/mouse/dpi_dlg.h"
#include "ui/mouse/key_mark_dlg.h"
#include "ui/mouse/led_ms_2light_dlg.h"
#include "ui/mouse/led_ms_sig_dlg.h"
#include "ui/mouse/led_ms_std_dlg.h"
#include "ui/mouse/mouse_ui_common.h"
#include "ui/mouse/pick_clr_dlg.h"
#include "ui/mouse/rate_dlg.h"
#include "ui/mouse/sys_dlg.h"
#include "ui/mouse/temp_dlg.h"
#include "ui/tour/tour.h"

namespace nimbrel {
namespace {

// Builds the mouse pages at their slot corners and forwards the window's mouse events to the DPI,
// rate and picture pages. Like the keys area, it only keeps raw pointers to pages the window owns.
class MouseArea : public Area {
 public:
  explicit MouseArea(const AreaContext& ctx) : services_(*ctx.services) {
    // Takes the slot's top-left corner, or (0,0) when the window supplied no slot_rect.
    auto at = [&](PageSlot s) { return ctx.slot_rect ? ctx.slot_rect(s).topLeft() : QPoint(); };
    dpi_ = new CDpiDlg(services_, ctx.window, at(PageSlot::kMouseDpi));
    rate_ = new CRateDlg(services_, ctx.window, at(PageSlot::kMouseRate));
    sys_ = new CSysDlg(services_, ctx.window, at(PageSlot::kMouseSystem));
    picture_ = new CKeyMarkDlg(services_, ctx.window, at(PageSlot::kMousePicture));
    MouseLightPage kind = MouseLightPage::kStandard;
    // Stays on the standard page unless the profile editor reports another lighting kind.
    QueryEditor(services_, [&](const ProfileEditor& ed) { kind = ed.LightPage(); });
    const QPoint led_at = at(PageSlot::kMouseLighting);
    // Two-light and single-light each have a class of their own; every other kind falls back to
    // the standard page.
    CLedDlg* led = kind == MouseLightPage::kTwoLight     ? static_cast<CLedDlg*>(new CLedMsDlg_2Light(services_, ctx.window, led_at))
                   : kind == MouseLightPage::kSingleLight ? static_cast<CLedDlg*>(new CLedMsDlg_VeskSig(services_, ctx.window, led_at))
                                                          : static_cast<CLedDlg*>(new CLedMsDlg_VeskStd(services_, ctx.window, led_at));
    // The lighting page sends its previews to the picture through a QPointer, so they are dropped
    // once the picture is gone.
    QPointer<CKeyMarkDlg> picture(picture_);
    led->onPreview = [picture](const MousePreviewInput& in) {
      if (picture) picture->SetPreview(in);
    };
    led_ = led;
    // Fills five slots; kMouseKeys belongs to the keys area and kMouseFifth is left empty.
    pages = {{PageSlot::kMousePicture, picture_},
             {PageSlot::kMouseDpi, dpi_},
             {PageSlot::kMouseLighting, led_},
             {PageSlot::kMouseSystem, sys_},
             {PageSlot::kMouseRate, rate_}};
  }

  void ProfileShown() override { rate_->SelectActiveList(); }

  // Example without a record: rows 0 and 2 are enabled and row 1 is disabled; a reported level 1
  // skips row 1 and lands on row 2. A level beyond the number of enabled rows changes nothing.
  void DpiLevelReported(int level) override {
    // The window records the reported level as the mode's current one;
    // without that record the number is the position among the levels in use.
    const std::array<int, 3>* cur = services_.cur_dpi_level;
    if (cur) {
      // Uses the level recorded for the current mode, one of three entries, rather than the level
      // number that was reported.
      dpi_->SetCurrentLevel((*cur)[static_cast<std::size_t>(CurrentMouseModeIndex(services_))]);
      return;
    }
    const MouseModeBlock* mode = CurrentMouseMode(services_);
    if (!mode) return;
    for (int i = 0, seen = 0; i < CDpiDlg::kRows; ++i) {
      if (mode->dpi[static_cast<std::size_t>(i)].bDisable.get() != 0) continue;
      if (seen++ == level) {
        dpi_->SetCurrentLevel(i);
        return;
      }
    }
  }

  void RateReported(int code) override {
    // Ignored unless the description marks the USB rate.
    if (services_.desc->Ms.MarkUsbRate != 0) rate_->OnDeviceRate(code);
  }

  // The sensor number is not used; the DPI page and the picture rebuild themselves from the
  // current description.
  void SensorChanged(int) override {
    dpi_->OnSensorChanged();
    picture_->RelayoutKeys();
  }

  // While a modal pop-up is open, the picture lets mouse events pass through instead of reacting
  // to them.
  void SetModalFlag(bool on) override { picture_->setAttribute(Qt::WA_TransparentForMouseEvents, on); }

  // Only for the mouse, and only when its sensor has a default level of 0 or more. That level is
  // written to all three mode entries, then made both current and selected on the DPI page.
  void AfterReset(DeviceRole kind) override {
    if (kind != DeviceRole::kMouse) return;
    const SensorCfg* sensor = services_.desc->pSensorCfg();
    if (!sensor || sensor->nDefLevel < 0) return;
    if (services_.cur_dpi_level) services_.cur_dpi_level->fill(sensor->nDefLevel);
    dpi_->SetCurrentLevel(sensor->nDefLevel);
    dpi_->SelectLevel(sensor->nDefLevel);
  }

 private:
  UiServices& services_;
  CDpiDlg* dpi_ = nullptr;
  CRateDlg* rate_ = nullptr;
  CSysDlg* sys_ = nullptr;
  CLedDlg* led_ = nullptr;
  CKeyMarkDlg* picture_ = nullptr;
};

template <typename T>
T* PageOf(TourScene& s, PageSlot slot) {
  return s.area ? dynamic_cast<T*>(s.area->Page(slot)) : nullptr;
}

// Imitates a click by sending the command message a button sends to its parent, carrying its
// control id and the button itself.
void Click(CPngBtn* b) {
  if (!b) return;
  SendUiMessage(b->parentWidget(), msg::kCommand, static_cast<std::uintptr_t>(b->CtrlId()),
                reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(b)));
}

}  // namespace

std::vector<std::filesystem::path> MouseAreaImageFiles(const SkinContext& ctx) {
  return CKeyMarkDlg::PictureFiles(ctx);
}

// Unlike the keys area, no area at all is made without services, settings, a mouse firmware or a
// description.
std::unique_ptr<Area> MakeMouseArea(const AreaContext& ctx) {
  if (!ctx.services || !ctx.services->gVar || ctx.services->gVar->nMsFw == 0 || !ctx.services->desc) return nullptr;
  return std::make_unique<MouseArea>(ctx);
}

void AddMouseTour(TourContext& tour) {
  // Unchecks the XY box when it is checked, so the DPI page shows linked axes.
  tour.Add("dpi", "linked", [](TourScene& s) {
    TourShot shot;
    auto* dpi = PageOf<CDpiDlg>(s, PageSlot::kMouseDpi);
    if (dpi && dpi->XYCheckBox() && dpi->XYCheckBox()->IsChecked()) Click(dpi->XYCheckBox());
    shot.widget = dpi;
    return shot;
  });
  tour.Add("dpi", "separate-xy", [](TourScene& s) {
    TourShot shot;
    auto* dpi = PageOf<CDpiDlg>(s, PageSlot::kMouseDpi);
    // Checks the box only on a page that supports separate X and Y, so an unsupported mouse shows
    // its default look.
    if (dpi && dpi->XYCheckBox() && dpi->XYCapable() && !dpi->XYCheckBox()->IsChecked()) Click(dpi->XYCheckBox());
    shot.widget = dpi;
    return shot;
  });
  tour.Add("dpi", "cleared-level", [](TourScene& s) {
    TourShot shot;
    auto* dpi = PageOf<CDpiDlg>(s, PageSlot::kMouseDpi);
    // Clears the third level only when more than two levels exist and that level is still checked.
    if (dpi && dpi->LevelCount() > 2 && dpi->CheckBox(2) && dpi->CheckBox(2)->IsChecked()) Click(dpi->CheckBox(2));
    shot.widget = dpi;
    return shot;
  });
  tour.Add("rate", "default", [](TourScene& s) {
    TourShot shot;
    shot.widget = PageOf<CRateDlg>(s, PageSlot::kMouseRate);
    return shot;
  });
  tour.Add("system", "default", [](TourScene& s) {
    TourShot shot;
    shot.widget = PageOf<CSysDlg>(s, PageSlot::kMouseSystem);
    return shot;
  });
  // Only the standard lighting page is driven; other lighting kinds are shot as they are.
  tour.Add("lighting", "richest-effect", [](TourScene& s) {
    TourShot shot;
    CPage* page = s.area ? s.area->Page(PageSlot::kMouseLighting) : nullptr;
    if (auto* std_page = dynamic_cast<CLedMsDlg_VeskStd*>(page)) {
      // The offered effect that shows the most controls.
      int best = -1, best_score = -1;
      QueryEditor(*s.services, [&](const ProfileEditor& ed) {
        for (const OfferedEffect& e : ed.OfferedMouseEffects()) {
          const MouseLightControls c = ed.LightControls(e.index);
          // Each control on offer adds one point, plus the colours count. For example, speed_max
          // 5, brightness_max 0, direction 1, option 0 and colours 3 give 1+0+1+0+3 = 5. The
          // strict comparison keeps the first effect on a tie.
          const int score = (c.speed_max > 0) + (c.brightness_max > 0) + c.direction + c.option + c.colours;
          if (score > best_score) best = e.index, best_score = score;
        }
      });
      // Chooses the effect by sending the combo's menu-choice message, just as a choice made by
      // the user would.
      if (best >= 0) SendUiMessage(std_page->EffectCombo(), msg::kMenuChoice, static_cast<std::uintptr_t>(best), 0);
    }
    shot.widget = page;
    return shot;
  });
  tour.Add("colour-panel", "open", [](TourScene& s) {
    TourShot shot;
    auto dlg = std::make_unique<CColorPanelDlg>(s.services, s.window, 0x3080F0);
    shot.widget = dlg.get();
    shot.under = s.window;
    shot.owned = std::move(dlg);
    return shot;
  });
  tour.Add("palette-picker", "open", [](TourScene& s) {
    TourShot shot;
    std::vector<Colour> colours = PickColours(s.services->desc->Ms);
    // The bundled mouse lists no colours of its own: show the picker with a
    // sample row so that its look can be reviewed.
    if (colours.empty()) colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x00FFFF, 0xFF00FF, 0xFFFF00};
    auto dlg = std::make_unique<CPickClrDlg>(s.services, s.window, colours, Tr(*s.services, "tc_ms8"));
    shot.widget = dlg.get();
    shot.under = s.window;
    shot.owned = std::move(dlg);
    return shot;
  });
  // Registers two states, one per counter kind, with the same prompt texts that AskMoveValue uses.
  for (int kind : {CTempDlg::kScroll, CTempDlg::kMove}) {
    tour.Add("count-popup", kind == CTempDlg::kScroll ? "scroll" : "move", [kind](TourScene& s) {
      TourShot shot;
      auto dlg = std::make_unique<CTempDlg>(*s.services, s.window, kind,
                                            Tr(*s.services, kind == CTempDlg::kScroll ? "tc_macro_msg23" : "tc_macro_msg24"));
      shot.widget = dlg.get();
      shot.under = s.window;
      shot.owned = std::move(dlg);
      return shot;
    });
  }
  // Selects key 0 and sets a sample preview, then steps through 20 frames so the animation is
  // shown partway through instead of at its first frame.
  tour.Add("mouse-picture", "key-and-preview", [](TourScene& s) {
    TourShot shot;
    auto* pic = PageOf<CKeyMarkDlg>(s, PageSlot::kMousePicture);
    if (pic) {
      pic->SelectKey(0);
      pic->SetPreview({5, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xFF0080, 0x6A03FA, 0x03C6FA}, 10, 10, 2, false});
      for (int i = 0; i < 20; ++i) pic->NextFrame();
    }
    shot.widget = pic;
    return shot;
  });
}

}  // namespace nimbrel
