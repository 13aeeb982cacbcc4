/*
 * Drives the standard single-light mouse lighting page. Build lays out the effect drop-down, the
 * speed and brightness sliders, the direction buttons, the option box and the colour swatches.
 * LoadFromProfile then fills them from the current mode's record for its stored effect.
 * ShowEffectControls decides which controls appear, using the editor's LightControls for the
 * chosen effect. Every user change in OnMessage ends in Store, which hands a MouseLightEdit to the
 * editor through Commit and then sends a preview. nEffect is the shared state: Store stores
 * nothing, and PreviewInput returns a default input, unless it names an effect in range.
 */
#include "ui/mouse/led_ms_std_dlg.h"

#include <algorithm>

#include "descriptions/device_descriptions.h"
#include "model/profile_mouse.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/mouse_ui_common.h"
#include "descriptions/firmware_variants.h"

namespace nimbrel {
namespace {

// Control ids the buttons and drop-down report as wParam of msg::kCommand; OnMessage tells the
// controls apart only by these values.
constexpr int kComboId = 1;
constexpr int kUpId = 2;
constexpr int kDownId = 3;
constexpr int kOptionId = 4;
constexpr int kLeft = 20;
// The value text starts 6 px right of a slider and runs to the page edge.
constexpr int kValueX = kLeft + CLedDlg::kSliderLength + 6;
constexpr int kValueW = CLedDlg::kWidth - 2 - kValueX;

// Shown when no swatch is selected.
constexpr PreviewColour kDefaultPreviewColours[] = {0x0000FF, 0xFF0000, 0xFFFFFF, 0x00FF00, 0xFF0080, 0x6A03FA, 0x03C6FA};

// Maps the brightness slider's positions 1..4 to the preview's brightness level. Any other value
// gives 9, including the 0 that PreviewInput passes when there is no brightness slider.
int BrightnessStep(int brightness) {
  switch (brightness) {
    case 1: return 2;
    case 2: return 5;
    case 3: return 8;
    case 4: return 10;
    default: return 9;
  }
}

}  // namespace

// Build runs here, so every control exists before LoadFromProfile or any message reaches the page.
CLedMsDlg_VeskStd::CLedMsDlg_VeskStd(UiServices& services, QWidget* parent, QPoint at)
    : CLedDlg(services, parent, at, kHeight) {
  Build();
}

// Uses the description's EffectNum when it is non-zero. Otherwise it counts the run of leading
// enabled slots: slots 0..2 enabled and slot 3 disabled gives 3. Either way the result is capped
// at kMouseLedSlots.
int CLedMsDlg_VeskStd::EffectCount() const {
  const MouseDescription& ms = services().desc->Ms;
  int count = ms.EffectNum;
  if (count == 0)
    while (count < kMouseLedSlots && ms.ledSlots[static_cast<std::size_t>(count)].enabled()) ++count;
  return std::min(count, kMouseLedSlots);
}

// Every control pointer is cleared first, so a rebuild holds no stale pointers while the new
// controls are made. Afterwards every optional control starts hidden, and nEffect is -1 until
// LoadFromProfile or a pick in the drop-down shows an effect.
void CLedMsDlg_VeskStd::Build() {
  combo_ = nullptr;
  speed_ = brightness_ = nullptr;
  up_ = down_ = option_ = nullptr;
  swatches_.fill(nullptr);
  ResetBackground();
  combo_ = MakeEffectCombo(kComboId, {kLeft, 30});
  speed_ = MakeSlider(kSpeedId, {kLeft, 82}, 1, 3);
  brightness_ = MakeSlider(kBrightnessId, {kLeft, 128}, 1, 4);
  UiServices& s = services();
  up_ = CreatePngBtn(s.skin, this, backdrop_.Image(), "up_nr.png", "up_nr.png", "up_dn.png", true, false, QString(), kLeft, 174);
  down_ = CreatePngBtn(s.skin, this, backdrop_.Image(), "down_nr.png", "down_nr.png", "down_dn.png", true, false, QString(),
                       kLeft + 36, 174);
  if (up_) up_->SetCtrlId(kUpId);
  if (down_) down_->SetCtrlId(kDownId);
  option_ = MakeCheckBox(kOptionId, {kLeft, 208});
  // Swatches sit 26 px apart from kLeft; swatch 7, for example, is at x 202.
  for (int i = 0; i < kColours; ++i) swatches_[static_cast<std::size_t>(i)] = MakeSwatch(i, {kLeft + 26 * i, 256});
  labels_ = {{QRect(kLeft, 8, 205, 20), "tc_ms14", combo_},
             {QRect(kLeft, 60, 205, 20), "tc_speed", speed_},
             {QRect(kLeft, 106, 205, 20), "tc_brightness", brightness_},
             {QRect(kLeft, 152, 205, 20), "tc_direct", up_},
             {QRect(kLeft + 17, 204, 200, 20), "tc_adv_str5", option_},
             {QRect(kLeft, 232, 205, 20), "tc_adv_str4", swatches_[0]}};
  // values_[0] and values_[1] are the texts that SetValueTexts writes for speed and brightness, at
  // the same y as their sliders.
  values_ = {{QRect(kValueX, 82, kValueW, 18), QString(), speed_}, {QRect(kValueX, 128, kValueW, 18), QString(), brightness_}};
  RefillEffects();
  for (QWidget* w : std::initializer_list<QWidget*>{speed_, brightness_, up_, down_, option_}) if (w) w->hide();
  for (CColorBtnDlg* sw : swatches_) sw->hide();
  nEffect = -1;
}

// Rebuilds list 0 from the editor's offered effects, with each item's value being the effect
// index, then reselects the previous value. A negative previous value is not reselected.
void CLedMsDlg_VeskStd::RefillEffects() {
  if (!combo_) return;
  const std::int32_t was = combo_->SelectedValue();
  combo_->ClearList(0);
  QueryEditor(services(), [&](const ProfileEditor& ed) {
    for (const OfferedEffect& e : ed.OfferedMouseEffects()) combo_->AddItem(0, e.index, Tr(services(), e.text_id));
  });
  if (was >= 0) combo_->SelectValue(was);
}

// Shows speed and brightness only when their maximum is above zero, both direction buttons
// together, the option box when offered, and the first c.colours swatches. An e outside the slot
// range uses an empty slot. With no record (no mode, or e outside the record range), swatch
// colours and slider positions keep their old values.
void CLedMsDlg_VeskStd::ShowEffectControls(int e) {
  MouseLightControls c;
  QueryEditor(services(), [&](const ProfileEditor& ed) { c = ed.LightControls(e); });
  const MouseDescription& ms = services().desc->Ms;
  const MouseLedSlot slot = e >= 0 && e < kMouseLedSlots ? ms.ledSlots[static_cast<std::size_t>(e)] : MouseLedSlot{};
  if (speed_) speed_->setVisible(c.speed_max > 0);
  if (brightness_) brightness_->setVisible(c.brightness_max > 0);
  if (up_) up_->setVisible(c.direction);
  if (down_) down_->setVisible(c.direction);
  if (option_) option_->setVisible(c.option);
  const MouseModeBlock* mode = CurrentMouseMode(services());
  const MouseLedRecord* rec =
      mode && e >= 0 && e < kMouseLedRecords ? &mode->led[static_cast<std::size_t>(e)] : nullptr;
  for (int i = 0; i < kColours; ++i) {
    CColorBtnDlg* sw = swatches_[static_cast<std::size_t>(i)];
    sw->setVisible(i < c.colours);
    // The effect that cycles through every colour marks all eight as in use.
    sw->SetSelected(i < c.colours || (c.colours == 0 && slot.effect() == 8));
    if (rec) sw->SetColour(rec->clr[static_cast<std::size_t>(i)]);
  }
  if (rec) {
    if (speed_) speed_->SetPos(rec->nSpeed, false);
    if (brightness_) brightness_->SetPos(rec->nBrightness, false);
  }
  SetValueTexts();
  update();
}

int CLedMsDlg_VeskStd::SelectedEffect() const { return nEffect; }

// Speed is shown as its plain number; brightness goes through BrightnessText.
void CLedMsDlg_VeskStd::SetValueTexts() {
  if (speed_) values_[0].text = QString::number(speed_->GetValue());
  if (brightness_) values_[1].text = BrightnessText(brightness_->GetValue());
}

// Keeps the two direction buttons exclusive: exactly one of them is checked.
void CLedMsDlg_VeskStd::SetDirection(bool up) {
  if (up_) up_->SetChecked(up);
  if (down_) down_->SetChecked(!up);
}

void CLedMsDlg_VeskStd::LoadFromProfile() {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  if (!mode || !combo_) return;
  const int e = mode->nLedEffect;
  // An effect this page does not offer is left as it is: not shown, and
  // never overwritten by a save.
  if (e < 0 || e >= EffectCount() || e >= kMouseLedRecords) {
    nEffect = -1;
    return;
  }
  // Controls are shown before anything is selected, because the swatch loop below only touches
  // swatches already visible for this effect.
  ShowEffectControls(e);
  // An effect the mask hides still loads; the drop-down then shows none.
  if (combo_->SelectValue(e) == 0) combo_->SelectItem(-1);
  nEffect = e;
  const MouseLedRecord& rec = mode->led[static_cast<std::size_t>(e)];
  // A stored direction of 3 checks the up button; any other value checks the down button.
  SetDirection(rec.nDirection.get() == 3);
  if (option_) option_->SetChecked(rec.bOption.get() != 0);
  // Bit i of the mask selects swatch i, for visible swatches only. For example, mask 0b101 with
  // three visible swatches selects swatches 0 and 2 and clears swatch 1.
  const std::uint32_t mask = rec.dwColorMask.get();
  for (int i = 0; i < kColours; ++i) {
    CColorBtnDlg* sw = swatches_[static_cast<std::size_t>(i)];
    if (sw->isVisibleTo(this)) sw->SetSelected((mask >> i) & 1);
  }
  SetValueTexts();
  SendPreview();
  update();
}

// Reads every control into a MouseLightEdit for the shown effect. The edit's colours are the
// selected swatches among the first c.colours, in swatch order, and they are left out of the edit
// when none is selected.
void CLedMsDlg_VeskStd::Store() {
  const int e = SelectedEffect();
  if (e < 0 || e >= kMouseLedRecords) return;
  MouseLightControls c;
  QueryEditor(services(), [&](const ProfileEditor& ed) { c = ed.LightControls(e); });
  MouseLightEdit m;
  m.effect = e;
  if (speed_) m.speed = speed_->GetValue();
  if (brightness_) m.brightness = brightness_->GetValue();
  if (up_) m.up = up_->IsChecked();
  if (option_) m.option = option_->IsChecked();
  std::vector<std::uint32_t> used;
  std::uint32_t mask = 0;
  // Example: with three swatches and 0 and 2 selected, used is {colour 0, colour 2} and mask is
  // 0b101.
  for (int i = 0; i < std::min(c.colours, kColours); ++i) {
    const CColorBtnDlg* sw = swatches_[static_cast<std::size_t>(i)];
    if (!sw->bSelected) continue;
    used.push_back(sw->clrValue);
    mask |= 1u << i;
  }
  if (!used.empty()) m.colours = used;
  Commit([&](ProfileEditor& ed) {
    const EditResult r = ed.SetMouseLight(m);
    if (r.stored() && !used.empty()) {
      // The record keeps every swatch's colour in its place, and the mask
      // says which of them the effect uses.
      MouseModeBlock& mb = ed.profile().Mouse().mode[static_cast<std::size_t>(ed.CurrentMode())];
      MouseLedRecord& rec = mb.led[static_cast<std::size_t>(e)];
      for (int i = 0; i < kColours; ++i) rec.clr[static_cast<std::size_t>(i)] = swatches_[static_cast<std::size_t>(i)]->clrValue;
      rec.dwColorMask = mask;
    }
    return r;
  });
  // The preview is sent whether or not the editor stored the edit.
  SendPreview();
}

// Builds the preview from the slot's preview kind and the controls. Colours are up to
// kPreviewMaxColours from the visible selected swatches, falling back to the default list.
// Direction is 2 for down and 1 otherwise. Speed is the slider value unless the kind rescales it.
// With no shown effect, the default-constructed input is returned.
MousePreviewInput CLedMsDlg_VeskStd::PreviewInput() const {
  MousePreviewInput in;
  const int e = SelectedEffect();
  const MouseDescription& ms = services().desc->Ms;
  if (e < 0 || e >= kMouseLedSlots) return in;
  const int kind = ms.ledSlots[static_cast<std::size_t>(e)].preview();
  for (const CColorBtnDlg* sw : swatches_)
    if (sw->isVisibleTo(this) && sw->bSelected && in.colours.size() < kPreviewMaxColours) in.colours.push_back(sw->clrValue);
  if (in.colours.empty()) in.colours.assign(std::begin(kDefaultPreviewColours), std::end(kDefaultPreviewColours));
  in.brightness = BrightnessStep(brightness_ ? brightness_->GetValue() : 0);
  const int speed = speed_ ? speed_->GetValue() : 1;
  const bool down = down_ && down_->IsChecked();
  in.direction = down ? 2 : 1;
  in.speed = speed;
  switch (kind) {
    case 1: case 2: case 3: case 4: case 8:
      in.kind = kind;
      break;
    // Speed 1..3 becomes 5, 10 or 18, doubled for down, so speed 2 downward gives 20. A speed
    // outside 1..3 uses 5.
    case 5: {
      static constexpr int kSteps[] = {5, 10, 18};
      in.kind = 5;
      in.speed = speed >= 1 && speed <= 3 ? kSteps[speed - 1] : 5;
      if (down) in.speed *= 2;
      break;
    }
    // Kind 6 is previewed only when the firmware variant has v3_general_page. Speed is clamped to
    // 1..3 and then doubled, so 0 gives 2 and 3 gives 6. Otherwise the kind stays
    // default-constructed.
    case 6:
      if (MsFwVariant(*services().gVar).v3_general_page) {
        in.kind = 6;
        in.speed = std::clamp(speed, 1, 3) * 2;
      }
      break;
    default:
      break;  // kind 9 and unknown kinds show nothing on this page
  }
  return in;
}

// Does nothing without a preview callback or when the description's ShowEffect is 0.
void CLedMsDlg_VeskStd::SendPreview() {
  if (!onPreview || services().desc->Ms.ShowEffect == 0) return;
  onPreview(PreviewInput());
}

// Every command first closes any open menu. Picking an effect shows its controls and stores it at
// once, so the profile's effect changes as soon as the drop-down does. A combo command with no
// selected item is ignored.
void CLedMsDlg_VeskStd::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case msg::kCommand:
      DestroyMenuEx();
      if (wParam == kComboId && combo_ && combo_->SelectedPos() >= 0) {
        nEffect = combo_->SelectedValue();
        ShowEffectControls(nEffect);
        Store();
      } else if (wParam == kUpId || wParam == kDownId) {
        SetDirection(wParam == kUpId);
        Store();
      } else if (wParam == kOptionId && option_) {
        // The option box does not toggle itself, so its state is flipped here before storing.
        option_->SetChecked(!option_->IsChecked());
        Store();
      }
      break;
    // While a slider is dragged only the texts are redrawn; the value is stored once, on
    // kSliderValue.
    case msg::kSliderMoving:
    case msg::kSliderValue:
      SetValueTexts();
      update();
      if (message == msg::kSliderValue) Store();
      break;
    // wParam 1 selects the released swatch. Any other value deselects it, but only if at least two
    // are selected. With only swatch 3 selected, a deselecting release changes nothing and stores
    // nothing.
    case msg::kSwatchRelease: {
      if (lParam < 0 || lParam >= kColours) break;
      CColorBtnDlg* sw = swatches_[static_cast<std::size_t>(lParam)];
      if (wParam == 1) {
        sw->SetSelected(true);
      } else {
        int selected = 0;
        for (int i = 0; i < 7; ++i) selected += swatches_[static_cast<std::size_t>(i)]->bSelected ? 1 : 0;
        if (selected < 2) break;  // the last selected colour stays
        sw->SetSelected(false);
      }
      Store();
      break;
    }
    // A swatch that receives a new colour also becomes selected, and the page stores at once.
    case msg::kColourChosen:
      if (lParam >= 0 && lParam < kColours) {
        swatches_[static_cast<std::size_t>(lParam)]->SetSelected(true);
        Store();
      }
      break;
    default:
      break;
  }
}

}  // namespace nimbrel
