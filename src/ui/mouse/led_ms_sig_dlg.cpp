/*
 * Builds the single-light signature page. It has an effect combo for effects 0..4, a sub-option
 * combo with two lists, and two speed sliders in one place (timing 1..5 and period 1..6, at most
 * one shown). Below them sit brightness, two value sliders and colour swatches. ShowEffect reads
 * the current mode's LED record at the index of the effect, sets control visibility from the
 * editor's LightControls and fills in the stored values. Store collects the visible controls into
 * one edit and commits it. nEffect is -1 while no effect is shown, and Store does nothing then.
 */
#include "ui/mouse/led_ms_sig_dlg.h"

#include "descriptions/device_descriptions.h"
#include "model/profile_mouse.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/mouse_ui_common.h"

namespace nimbrel {
namespace {
constexpr int kComboId = 1;
constexpr int kSubId = 2;
constexpr int kLeft = 20;
// The value text starts 6 px right of a slider and runs to the page edge.
constexpr int kValueX = kLeft + CLedDlg::kSliderLength + 6;
constexpr int kValueW = CLedDlg::kWidth - 2 - kValueX;
constexpr std::int32_t kBrightness[] = {1, 2, 3, 4};
}  // namespace

CLedMsDlg_VeskSig::CLedMsDlg_VeskSig(UiServices& services, QWidget* parent, QPoint at)
    : CLedDlg(services, parent, at, kHeight) {
  Build();
}

// Only the five slider ids have a slider; any other id gives null.
CPngSliderBar* CLedMsDlg_VeskSig::Slider(int id) const {
  switch (id) {
    case kSpeedId: return timing_;
    case kPeriodId: return period_;
    case kBrightnessId: return brightness_;
    case kValue1Id: return value1_;
    case kValue2Id: return value2_;
    default: return nullptr;
  }
}

void CLedMsDlg_VeskSig::Build() {
  // Every pointer is cleared before ResetBackground deletes the widgets it points at.
  combo_ = sub_ = nullptr;
  timing_ = period_ = brightness_ = value1_ = value2_ = nullptr;
  swatches_.fill(nullptr);
  ResetBackground();
  combo_ = MakeEffectCombo(kComboId, {kLeft, 30});
  sub_ = MakeEffectCombo(kSubId, {kLeft, 62});
  // Timing and period share a position, a label place and a value place; paintEvent draws only the
  // text of the one that is visible.
  timing_ = MakeSlider(kSpeedId, {kLeft, 112}, 1, 5);
  period_ = MakeSlider(kPeriodId, {kLeft, 112}, 1, 6);
  brightness_ = MakeSlider(kBrightnessId, {kLeft, 158}, 1, 4, kBrightness);
  value1_ = MakeSlider(kValue1Id, {kLeft, 204}, 1, 10);
  value2_ = MakeSlider(kValue2Id, {kLeft, 250}, 1, 10);
  for (int i = 0; i < kColours; ++i) swatches_[static_cast<std::size_t>(i)] = MakeSwatch(i, {kLeft + 26 * i, 290});
  labels_ = {{QRect(kLeft, 8, 205, 20), "tc_ms14", combo_},
             {QRect(kLeft, 90, 205, 20), "tc_speed", timing_},
             {QRect(kLeft, 90, 205, 20), "tc_speed", period_},
             {QRect(kLeft, 136, 205, 20), "tc_brightness", brightness_}};
  values_ = {{QRect(kValueX, 112, kValueW, 18), QString(), timing_},
             {QRect(kValueX, 112, kValueW, 18), QString(), period_},
             {QRect(kValueX, 158, kValueW, 18), QString(), brightness_},
             {QRect(kValueX, 204, kValueW, 18), QString(), value1_},
             {QRect(kValueX, 250, kValueW, 18), QString(), value2_}};
  RefillEffects();
  // Everything but the effect combo stays hidden until ShowEffect shows what the effect uses.
  for (QWidget* w : std::initializer_list<QWidget*>{sub_, timing_, period_, brightness_, value1_, value2_})
    if (w) w->hide();
  for (CColorBtnDlg* sw : swatches_) sw->hide();
  nEffect = -1;
}

void CLedMsDlg_VeskSig::RefillEffects() {
  if (!combo_) return;
  const std::int32_t was = combo_->SelectedValue();
  combo_->ClearList(0);
  QueryEditor(services(), [&](const ProfileEditor& ed) {
    for (const OfferedEffect& e : ed.OfferedMouseEffects()) combo_->AddItem(0, e.index, Tr(services(), e.text_id));
  });
  if (was >= 0) combo_->SelectValue(was);
  if (!sub_) return;
  // List 0 holds sub-options 1, 2 and 3, and list 1 holds only 2 and 3. The active list and the
  // selected value survive the refill.
  const int list = sub_->ActiveList();
  const std::int32_t sub_was = sub_->SelectedValue();
  sub_->ClearList(0);
  sub_->ClearList(1);
  sub_->AddItem(0, 1, Tr(services(), "tc_ms2_led5"));
  sub_->AddItem(0, 2, Tr(services(), "tc_ms2_led1"));
  sub_->AddItem(0, 3, Tr(services(), "tc_ms2_led6"));
  sub_->AddItem(1, 2, Tr(services(), "tc_ms2_led1"));
  sub_->AddItem(1, 3, Tr(services(), "tc_ms2_led6"));
  sub_->SetActiveList(list);
  if (sub_was >= 0) sub_->SelectValue(sub_was);
}

void CLedMsDlg_VeskSig::ShowEffect(int e, int sub_option) {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  // Effects outside the record range get no record, so the options word reads 0.
  const MouseLedRecord* rec = mode && e >= 0 && e < kMouseLedRecords ? &mode->led[static_cast<std::size_t>(e)] : nullptr;
  const std::uint32_t w = rec ? rec->dwOptions.get() : 0;
  // Without an explicit sub-option, the low byte of the options word is used. Options 0x030402
  // give sub-option 2, value 1 of 4 and value 2 of 3.
  int s = sub_option >= 0 ? sub_option : static_cast<int>(w & 0xFF);
  MouseLightControls c;
  QueryEditor(services(), [&](const ProfileEditor& ed) { c = ed.LightControls(e, s); });
  // A speed maximum of 5 shows timing and 6 shows period; any other maximum shows neither.
  timing_->setVisible(c.speed_max == 5);
  period_->setVisible(c.speed_max == 6);
  brightness_->setVisible(c.brightness_max > 0);
  sub_->setVisible(!c.sub_options.empty());
  if (!c.sub_options.empty()) {
    // Three sub-options select list 0, and any other count selects list 1.
    sub_->SetActiveList(c.sub_options.size() == 3 ? 0 : 1);
    if (sub_->SelectValue(s) == 0) sub_->SelectItem(-1);
  }
  value1_->setVisible(c.value1);
  value2_->setVisible(c.value2);
  for (int i = 0; i < kColours; ++i) swatches_[static_cast<std::size_t>(i)]->setVisible(i < c.colours);
  if (rec) {
    // Both speed sliders take nSpeed, so whichever one is shown holds the stored value.
    timing_->SetPos(rec->nSpeed, false);
    period_->SetPos(rec->nSpeed, false);
    brightness_->SetPos(rec->nBrightness, false);
    const int v1 = static_cast<int>((w >> 8) & 0xFF);
    const int v2 = static_cast<int>((w >> 16) & 0xFF);
    // Zero bytes fall back to 4 for value 1 and 3 for value 2.
    value1_->SetPos(v1 != 0 ? v1 : 4, false);
    value2_->SetPos(v2 != 0 ? v2 : 3, false);
    for (int i = 0; i < kColours; ++i) swatches_[static_cast<std::size_t>(i)]->SetColour(rec->clr[static_cast<std::size_t>(i)]);
  }
  SetValueTexts();
  update();
}

void CLedMsDlg_VeskSig::SetValueTexts() {
  values_[0].text = QStringLiteral("%1S").arg(timing_->GetValue() + 3);  // positions 1..5 are 4..8 s
  values_[1].text = QStringLiteral("%1S").arg(period_->GetValue());
  values_[2].text = BrightnessText(brightness_->GetValue());
  // values_ is indexed in the order Build filled it: timing, period, brightness, value 1, value 2.
  values_[3].text = QString::number(value1_->GetValue());
  values_[4].text = QString::number(value2_->GetValue());
}

void CLedMsDlg_VeskSig::LoadFromProfile() {
  const MouseModeBlock* mode = CurrentMouseMode(services());
  if (!mode || !combo_) return;
  const int e = mode->nLedEffect;
  if (e < 0 || e > 4) {
    nEffect = -1;  // not one of this page's effects: shown as none and left as stored
    return;
  }
  nEffect = e;
  // An effect missing from the combo leaves the combo with no item selected.
  if (combo_->SelectValue(e) == 0) combo_->SelectItem(-1);
  ShowEffect(e, -1);
}

void CLedMsDlg_VeskSig::Store() {
  if (nEffect < 0) return;
  MouseLightEdit m;
  m.effect = nEffect;
  if (timing_->isVisibleTo(this)) m.speed = timing_->GetValue();
  // Period is read after timing, but only one of them is visible, so speed comes from the slider
  // shown.
  if (period_->isVisibleTo(this)) m.speed = period_->GetValue();
  if (brightness_->isVisibleTo(this)) m.brightness = brightness_->GetValue();
  // The sub-option is sent only when the combo shows an item.
  if (sub_->isVisibleTo(this) && sub_->SelectedPos() >= 0) m.sub_option = sub_->SelectedValue();
  if (value1_->isVisibleTo(this)) m.value1 = value1_->GetValue();
  if (value2_->isVisibleTo(this)) m.value2 = value2_->GetValue();
  std::vector<std::uint32_t> colours;
  // This page has no colour selection: the colour of every visible swatch is sent.
  for (const CColorBtnDlg* sw : swatches_)
    if (sw->isVisibleTo(this)) colours.push_back(sw->clrValue);
  if (!colours.empty()) m.colours = colours;
  Commit([&](ProfileEditor& ed) { return ed.SetMouseLight(m); });
}

void CLedMsDlg_VeskSig::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case msg::kCommand:
      DestroyMenuEx();
      // A new effect is shown with its stored sub-option. A sub-option change re-shows the current
      // effect so its controls match before storing, and is ignored while no effect is set.
      if (wParam == kComboId && combo_->SelectedPos() >= 0) {
        nEffect = combo_->SelectedValue();
        ShowEffect(nEffect, -1);
        Store();
      } else if (wParam == kSubId && nEffect >= 0 && sub_->SelectedPos() >= 0) {
        ShowEffect(nEffect, sub_->SelectedValue());
        Store();
      }
      break;
    case msg::kSliderMoving:
    case msg::kSliderValue:
      SetValueTexts();
      update();
      if (message == msg::kSliderValue) Store();
      break;
    case msg::kColourChosen:
      // Only swatch indexes 0..kColours-1 lead to a store.
      if (lParam >= 0 && lParam < kColours) Store();
      break;
    default:
      break;
  }
}

}  // namespace nimbrel
