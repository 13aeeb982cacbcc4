/*
 * Builds the two-light page as two identical blocks of controls, one at the top and one 158 px
 * lower. Each block has an effect combo, speed and brightness sliders, a hidden option box and
 * seven colour swatches. LoadFromProfile reads each light's stored effect, and ShowLight sets
 * control visibility and values from the current mode's LED record for that light. User actions
 * reach OnMessage, which refreshes the view and calls Store. Store builds an edit from the visible
 * controls, commits it and then writes colours and mask into the record. nEffect1 and nEffect2
 * stay -1 until a light is shown, and Store does nothing while they do.
 */
#include "ui/mouse/led_ms_2light_dlg.h"

#include "model/profile_mouse.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {
constexpr int kComboId[2] = {1, 2};
constexpr int kOptionId[2] = {3, 4};
constexpr int kLeft = 20;
// The value text starts 6 px right of a slider and runs to the page edge.
constexpr int kValueX = kLeft + CLedDlg::kSliderLength + 6;
constexpr int kValueW = CLedDlg::kWidth - 2 - kValueX;
constexpr int kBlockTop[2] = {4, 162};
constexpr int kSwatchBase = 100;  // swatch index of light 2's colour i: kSwatchBase + i
}  // namespace

CLedMsDlg_2Light::CLedMsDlg_2Light(UiServices& services, QWidget* parent, QPoint at)
    : CLedDlg(services, parent, at, kHeight) {
  Build();
}

// Speed 148 and brightness 149 belong to light 1, while 153 and 150 belong to light 2. Any other
// id gives -1, so OnMessage stores nothing for it.
int CLedMsDlg_2Light::LightOfSlider(int id) const {
  if (id == kSpeedId || id == kBrightnessId) return 0;
  if (id == kLight2SpeedId || id == kValue1Id) return 1;
  return -1;
}

void CLedMsDlg_2Light::Build() {
  // The pointers are cleared before ResetBackground deletes the widgets they point at.
  lights_ = {};
  ResetBackground();
  static const char* const kCaption[2] = {"tc_ms2_led11", "tc_ms2_led12"};
  const int speed_id[2] = {kSpeedId, kLight2SpeedId};
  const int brightness_id[2] = {kBrightnessId, kValue1Id};  // light 2's brightness is slider 150
  for (int l = 0; l < 2; ++l) {
    Light& L = lights_[static_cast<std::size_t>(l)];
    const int t = kBlockTop[l];
    L.combo = MakeEffectCombo(kComboId[l], {kLeft, t + 18});
    L.speed = MakeSlider(speed_id[l], {kLeft, t + 60}, 1, 4);
    L.brightness = MakeSlider(brightness_id[l], {kLeft, t + 96}, 1, 4);
    L.option = MakeCheckBox(kOptionId[l], {kLeft, t + 40});
    if (L.option) L.option->hide();
    // Swatch indexes are 0..6 for light 1 and 100..106 for light 2, spaced 26 px apart; OnMessage
    // decodes lParam back into light and index.
    for (int i = 0; i < kColours; ++i)
      L.swatches[static_cast<std::size_t>(i)] = MakeSwatch(l * kSwatchBase + i, {kLeft + 26 * i, t + 134});
    labels_.push_back({QRect(kLeft, t, 205, 18), kCaption[l], L.combo});
    labels_.push_back({QRect(kLeft, t + 42, 205, 18), "tc_speed", L.speed});
    labels_.push_back({QRect(kLeft, t + 78, 205, 18), "tc_brightness", L.brightness});
    labels_.push_back({QRect(kLeft, t + 114, 205, 18), "tc_adv_str4", L.swatches[0]});
    // Per light, values_ gets the speed text at 2*l and the brightness text at 2*l+1;
    // SetValueTexts depends on this order.
    values_.push_back({QRect(kValueX, t + 60, kValueW, 18), QString(), L.speed});
    values_.push_back({QRect(kValueX, t + 96, kValueW, 18), QString(), L.brightness});
  }
  RefillEffects();
  // With both effects at -1, nothing is stored until ShowLight records an effect.
  nEffect1 = nEffect2 = -1;
}

void CLedMsDlg_2Light::RefillEffects() {
  for (Light& L : lights_) {
    if (!L.combo) continue;
    // The selected effect value is kept across the refill and selected again when it was not
    // negative.
    const std::int32_t was = L.combo->SelectedValue();
    L.combo->ClearList(0);
    QueryEditor(services(), [&](const ProfileEditor& ed) {
      for (const OfferedEffect& e : ed.OfferedMouseEffects()) L.combo->AddItem(0, e.index, Tr(services(), e.text_id));
    });
    if (was >= 0) L.combo->SelectValue(was);
  }
}

void CLedMsDlg_2Light::ShowLight(int light, int effect) {
  Light& L = lights_[static_cast<std::size_t>(light)];
  MouseLightControls c;
  // The editor decides which controls this effect uses: slider maxima of 0 hide a slider, and the
  // colour count limits the swatches shown.
  QueryEditor(services(), [&](const ProfileEditor& ed) { c = ed.LightControls(effect); });
  if (L.speed) L.speed->setVisible(c.speed_max > 0);
  if (L.brightness) L.brightness->setVisible(c.brightness_max > 0);
  const MouseModeBlock* mode = CurrentMouseMode(services());
  const MouseLedRecord* rec = mode ? &mode->led[static_cast<std::size_t>(light)] : nullptr;
  // Without a record, the mask 0xFF selects every swatch.
  const std::uint32_t mask = rec ? rec->dwColorMask.get() : 0xFF;
  for (int i = 0; i < kColours; ++i) {
    CColorBtnDlg* sw = L.swatches[static_cast<std::size_t>(i)];
    sw->setVisible(i < c.colours);
    // Swatch i is selected when bit i of the mask is set; a mask of 0b101 selects swatches 0 and
    // 2. Effect 0 always selects its first swatch.
    sw->SetSelected(((mask >> i) & 1) != 0 || (effect == 0 && i == 0));
    if (rec) sw->SetColour(rec->clr[static_cast<std::size_t>(i)]);
  }
  if (rec) {
    if (L.speed) L.speed->SetPos(rec->nSpeed, false);
    if (L.brightness) L.brightness->SetPos(rec->nBrightness, false);
  }
  // If SelectValue returns 0 for this effect, the combo is left with no item selected.
  if (L.combo && L.combo->SelectValue(effect) == 0) L.combo->SelectItem(-1);
  (light == 0 ? nEffect1 : nEffect2) = effect;
  SetValueTexts();
  update();
}

void CLedMsDlg_2Light::SetValueTexts() {
  // Each slider shows its own value beside it: a text shared by the two
  // lights would stand beside a slider that holds another value.
  for (int l = 0; l < 2; ++l) {
    const Light& L = lights_[static_cast<std::size_t>(l)];
    // A speed of 3 shows as "3 S".
    if (L.speed) values_[static_cast<std::size_t>(2 * l)].text = QStringLiteral("%1 S").arg(L.speed->GetValue());
    if (L.brightness) values_[static_cast<std::size_t>(2 * l + 1)].text = BrightnessText(L.brightness->GetValue());
  }
}

void CLedMsDlg_2Light::LoadFromProfile() {
  // With no current mode, nothing is shown and both recorded effects stay as they were.
  if (!CurrentMouseMode(services())) return;
  int e1 = 0, e2 = 0;
  QueryEditor(services(), [&](const ProfileEditor& ed) {
    e1 = ed.StoredLightEffect(0);
    e2 = ed.StoredLightEffect(1);
  });
  ShowLight(0, e1);
  ShowLight(1, e2);
}

void CLedMsDlg_2Light::Store(int light) {
  const int effect = light == 0 ? nEffect1 : nEffect2;
  if (effect < 0) return;
  Light& L = lights_[static_cast<std::size_t>(light)];
  MouseLightEdit m;
  m.effect = effect;
  m.light = light;
  // Hidden sliders add nothing to the edit.
  if (L.speed && L.speed->isVisibleTo(this)) m.speed = L.speed->GetValue();
  if (L.brightness && L.brightness->isVisibleTo(this)) m.brightness = L.brightness->GetValue();
  std::vector<std::uint32_t> used;
  // The mask starts with every bit set, and only visible unselected swatches clear theirs. With
  // three swatches shown and swatch 1 unselected, the mask is 0xFD and used holds the colours of
  // swatches 0 and 2.
  std::uint32_t mask = 0xFF;
  bool shown = false;
  for (int i = 0; i < kColours; ++i) {
    const CColorBtnDlg* sw = L.swatches[static_cast<std::size_t>(i)];
    if (!sw->isVisibleTo(this)) continue;
    shown = true;
    if (sw->bSelected) {
      used.push_back(sw->clrValue);
    } else {
      mask &= ~(1u << i);
    }
  }
  if (!used.empty()) m.colours = used;
  Commit([&](ProfileEditor& ed) {
    const EditResult r = ed.SetMouseLight(m);
    // The record is rewritten only when the editor stored the edit and colours were sent. Forcing
    // bit 0 for effect 0 matches ShowLight, which always shows the first swatch of effect 0 as
    // selected.
    if (r.stored() && shown && !used.empty()) {
      // Every colour stays in its place; the mask clears the unused ones.
      MouseLedRecord& rec = ed.profile().Mouse().mode[static_cast<std::size_t>(ed.CurrentMode())].led[static_cast<std::size_t>(light)];
      for (int i = 0; i < kColours; ++i) rec.clr[static_cast<std::size_t>(i)] = L.swatches[static_cast<std::size_t>(i)]->clrValue;
      rec.dwColorMask = effect == 0 ? (mask | 1u) : mask;
    }
    return r;
  });
}

void CLedMsDlg_2Light::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case msg::kCommand:
      DestroyMenuEx();
      for (int l = 0; l < 2; ++l) {
        CComboBtn* c = lights_[static_cast<std::size_t>(l)].combo;
        // The combo id picks the light. ShowLight runs before Store so that Store reads the
        // controls of the new effect.
        if (c && wParam == static_cast<std::uintptr_t>(kComboId[l]) && c->SelectedPos() >= 0) {
          ShowLight(l, c->SelectedValue());
          Store(l);
        }
      }
      break;
    case msg::kSliderMoving:
    case msg::kSliderValue:
      // While a slider moves, only its text changes; the final value is also stored when the
      // slider belongs to a light.
      SetValueTexts();
      update();
      if (message == msg::kSliderValue && LightOfSlider(static_cast<int>(lParam)) >= 0)
        Store(LightOfSlider(static_cast<int>(lParam)));
      break;
    case msg::kSwatchRelease:
    case msg::kColourChosen: {
      // lParam 103 gives light 2, swatch 3. Indexes outside 0..6 are ignored.
      const int light = lParam >= kSwatchBase ? 1 : 0;
      const int i = static_cast<int>(lParam) - light * kSwatchBase;
      if (i < 0 || i >= kColours) break;
      Light& L = lights_[static_cast<std::size_t>(light)];
      CColorBtnDlg* sw = L.swatches[static_cast<std::size_t>(i)];
      // A chosen colour or wParam 1 selects the swatch. Any other release asks to unselect it,
      // which is refused while fewer than two visible swatches are selected.
      if (message == msg::kColourChosen || wParam == 1) {
        sw->SetSelected(true);
      } else {
        int selected = 0;
        for (const CColorBtnDlg* s : L.swatches) selected += s->isVisibleTo(this) && s->bSelected ? 1 : 0;
        const int effect = light == 0 ? nEffect1 : nEffect2;
        if (selected < 2 || (effect == 0 && i == 0)) break;  // one colour stays; effect 0 keeps its first
        sw->SetSelected(false);
      }
      // The light is stored after every selection change that was allowed.
      Store(light);
      break;
    }
    default:
      break;
  }
}

}  // namespace nimbrel
