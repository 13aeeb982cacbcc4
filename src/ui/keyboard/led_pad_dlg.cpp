/*
 * Builds and runs the pad lighting page: an effect combo, a clockwise/anticlockwise pair, speed
 * and brightness sliders, a hidden option check and a row of colour swatches under the pad
 * picture. ShowEffect decides which controls the chosen effect shows and resets the swatches to
 * their defaults, and LoadFromProfile then lays the stored record over that. Each user change
 * comes in through OnMessage, OnCommand or OnSwatchRelease, is written by Commit through the
 * profile editor, and restarts the picture's preview from the current control values. paintEvent
 * draws labels only for the controls that ShowEffect flagged as shown.
 */
#include "ui/keyboard/led_pad_dlg.h"

#include <QPainter>
#include <algorithm>

#include "descriptions/device_descriptions.h"
#include "model/profile_store.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/keyboard/led_page_common.h"
#include "ui/keyboard/pad_mark_dlg.h"
#include "ui/mouse/color_btn_dlg.h"

namespace nimbrel {
namespace {

// The controls sit in a strip under the pad picture: effect and direction
// on the left, the sliders in the middle, the colours along the bottom.
constexpr int kX = 10;
constexpr int kX2 = 190;
constexpr int kEffectLabelY = 6;
constexpr int kEffectY = 26;
constexpr int kSpeedLabelY = 6;
constexpr int kSpeedY = 26;
constexpr int kBrightLabelY = 52;
constexpr int kBrightY = 72;
constexpr int kDirLabelY = 52;
constexpr int kDirY = 72;
constexpr int kOptionY = 30;
constexpr int kColourLabelY = 110;
constexpr int kColourX = 90;
constexpr int kColourY = 108;
// Swatches sit 30 px apart, so this size leaves a 6 px gap between them.
constexpr int kSwatch = 24;

// What each pad effect shows: speed, brightness, direction, colours.
struct PadControls {
  bool speed, brightness, direction;
  int colours;
};
// Unlisted effects fall to the default, so effect 4 shows speed and brightness but no direction
// and no colours, while effect 3 shows only speed and seven colours.
PadControls ControlsOf(int e) {
  switch (e) {
    case 0:
    case 2: return {true, true, true, 0};
    case 1: return {false, true, false, 1};
    case 3: return {true, false, false, 7};
    case 5: return {true, false, false, 0};
    case 10: return {false, false, false, 0};
    default: return {true, true, false, 0};
  }
}

void ShowIf(QWidget* w, bool shown) {
  if (w) w->setVisible(shown);
}

}  // namespace

CLedPadDlg_Std::CLedPadDlg_Std(UiServices& services, QWidget* parent) : CPage(services, parent) {
  setFixedSize(kPageWidth, kPageHeight);
  BuildPage();
}

CLedPadDlg_Std::~CLedPadDlg_Std() = default;

void CLedPadDlg_Std::BuildPage() {
  const SkinContext& ctx = services().skin;
  // The pad page's thumb comes from the default skins folder.
  imgThumb = LoadDefaultSkinImage(ctx, "slider2.png");
  effect_combo_ = CreateComboBtn(ctx, this, imgBkg, "combo2_nr.png", "combo2_ov.png", "combo2_nr.png", false, {}, kX,
                                 kEffectY);
  if (effect_combo_) {
    effect_combo_->SetCtrlId(kEffectCombo);
    effect_combo_->SetContext(ctx);
  }
  option_ = CreatePngBtn(ctx, this, imgBkg, "check_nr.png", "check_ov.png", "check_dn.png", true, false, {}, kX + 160,
                         kOptionY);
  if (option_) {
    option_->SetCtrlId(kOptionCheck);
    // ShowEffect hides it again for every effect, so the shown code never makes it visible.
    option_->hide();
  }
  dir_[0] = CreatePngBtn(ctx, this, imgBkg, "cow_nr.png", "cow_dn.png", "cow_dn.png", true, false, {}, kX, kDirY);
  dir_[1] = CreatePngBtn(ctx, this, imgBkg, "acow_nr.png", "acow_dn.png", "acow_dn.png", true, false, {}, kX + 40,
                         kDirY);
  if (dir_[0]) dir_[0]->SetCtrlId(kClockwise);
  if (dir_[1]) dir_[1]->SetCtrlId(kAnticlockwise);
  // Speed has positions 1 to 3 and brightness 1 to 4, and brightness values go through
  // kBrightnessTable; LoadFromProfile passes table values to SetPos.
  speed_ = CreateLedSlider(services(), this, imgBkg, imgThumb, 1, 3, kSpeedSliderId, kX2, kSpeedY);
  bright_ = CreateLedSlider(services(), this, imgBkg, imgThumb, 1, 4, kBrightnessSliderId, kX2, kBrightY);
  if (bright_) bright_->SetValueTable(kBrightnessTable);
  for (int i = 0; i < kSwatches; ++i) {
    auto* s = new CColorBtnDlg(&services(), this);
    s->setGeometry(kColourX + 30 * i, kColourY, kSwatch, kSwatch);
    s->nIndex = i;
    s->nOpenMode = 2;
    if (services().gVar) s->clrFrame = services().gVar->clrPopWndBkg;
    swatches_[static_cast<std::size_t>(i)] = s;
  }
  FillEffectList();
}

void CLedPadDlg_Std::FillEffectList() {
  if (!effect_combo_) return;
  effect_combo_->ClearList(0);
  // The editor works on a throwaway record and is used only to ask which pad effects are offered.
  // Item values are effect indexes, so SelectValue and SelectedValue work in effect numbers.
  ProfileRecord dummy{};
  ProfileEditor ed(dummy, *services().gVar, *services().desc, nullptr, nullptr);
  for (const OfferedEffect& o : ed.OfferedPadEffects()) effect_combo_->AddItem(0, o.index, LedText(services(), o.text_id));
  effect_combo_->SetActiveList(0);
}

// A null picture is allowed, because RestartPreview returns when picture_ is empty.
void CLedPadDlg_Std::SetPicture(CPadMarkDlg* picture) {
  picture_ = picture;
  RestartPreview();
}

void CLedPadDlg_Std::SetBackground(const QImage& slice) {
  imgBkg = slice;
  update();
}

// Every swatch gets its default colour back and only the first c.colours swatches are selected, so
// switching effects drops edited colours. Speed returns to position 2.
void CLedPadDlg_Std::ShowEffect(int e) {
  const PadControls c = ControlsOf(e);
  has_speed_ = c.speed;
  has_bright_ = c.brightness;
  has_dir_ = c.direction;
  shown_colours_ = c.colours;
  for (int i = 0; i < kSwatches; ++i) {
    CColorBtnDlg* s = swatches_[static_cast<std::size_t>(i)];
    s->SetColour(kPadDefaultColours[i]);
    s->SetSelected(i < c.colours);
    s->setVisible(i < c.colours);
  }
  ShowIf(speed_, c.speed);
  ShowIf(bright_, c.brightness);
  ShowIf(dir_[0], c.direction);
  ShowIf(dir_[1], c.direction);
  ShowIf(option_, false);
  if (speed_) speed_->SetPos(2, false);
  update();
}

void CLedPadDlg_Std::LoadFromProfile() {
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  // With no current profile or an out-of-range stored effect, the page keeps whatever it showed
  // before.
  if (!pro) return;
  const PadSection& pad = pro->Pad();
  const int e = pad.nPadLedEffect().get();
  if (e < 0 || e >= kPadEffects) return;
  nEffect = e;
  if (effect_combo_) effect_combo_->SelectValue(e);
  ShowEffect(e);
  const PadEffectRecord& r = pad.effect[static_cast<std::size_t>(e)];
  if (speed_) speed_->SetPos(std::clamp(r.nSpeed.get(), 1, 3), false);
  if (bright_) {
    // A brightness outside the table shows as full.
    const int b = r.nBrightness.get();
    // A value missing from the table falls back to kBrightnessTable[3], the last of the four
    // positions.
    bright_->SetPos(std::find(std::begin(kBrightnessTable), std::end(kBrightnessTable), b) != std::end(kBrightnessTable)
                        ? b
                        : kBrightnessTable[3],
                    false);
  }
  // A stored direction of 6 checks the first (clockwise) button, and any other value checks the
  // second, so exactly one is checked.
  if (dir_[0]) dir_[0]->SetChecked(r.nDirection.get() == 6);
  if (dir_[1]) dir_[1]->SetChecked(r.nDirection.get() != 6);
  if (option_) option_->SetChecked(r.bOption.get() != 0);
  const std::uint32_t mask = r.dwColorMask.get();
  for (int i = 0; i < kSwatches; ++i) {
    CColorBtnDlg* s = swatches_[static_cast<std::size_t>(i)];
    const Colour c = r.clr[static_cast<std::size_t>(i)].get();
    // With mask 0 and colour 0 the ShowEffect default stays. With mask 0 but a nonzero colour, the
    // colour loads but the default selection stays.
    if (c != 0 || mask != 0) s->SetColour(c);
    if (mask != 0) s->SetSelected((mask >> i) & 1);
  }
  RestartPreview();
  update();
}

// Bit i is set for each selected swatch. For example, swatches 0 and 2 selected give 0b101 = 5.
std::uint32_t CLedPadDlg_Std::SelectedMask() const {
  std::uint32_t mask = 0;
  for (int i = 0; i < kSwatches; ++i)
    if (swatches_[static_cast<std::size_t>(i)]->bSelected) mask |= 1u << i;
  return mask;
}

// All swatch colours are sent, hidden ones too. The mask is set only when at least one swatch is
// selected, and otherwise e.mask keeps its default.
void CLedPadDlg_Std::Commit() {
  if (nEffect < 0 || nEffect >= kPadEffects) return;
  PadLightEdit e;
  e.effect = nEffect;
  if (speed_) e.speed = speed_->GetValue();
  if (bright_) e.brightness = bright_->GetValue();
  e.option = option_ && option_->IsChecked();
  e.clockwise = dir_[0] && dir_[0]->IsChecked();
  std::vector<std::uint32_t> colours;
  for (const auto* s : swatches_) colours.push_back(s->clrValue);
  e.colours = colours;
  if (const std::uint32_t mask = SelectedMask()) e.mask = mask;
  services().Edit([&](ProfileEditor& ed) { return ed.SetPadLight(e); });
}

void CLedPadDlg_Std::SaveToProfile() {
  if (nEffect < 0 || nEffect >= kPadEffects) return;
  Commit();
}

void CLedPadDlg_Std::UpdateTexts() {
  FillEffectList();
  if (effect_combo_ && nEffect >= 0) effect_combo_->SelectValue(nEffect);
  update();
}

void CLedPadDlg_Std::ReloadSkin() {
  const SkinContext& ctx = services().skin;
  ReskinButtons(ctx, imgBkg, {effect_combo_}, "combo2_nr.png", "combo2_ov.png", "combo2_nr.png");
  ReskinButtons(ctx, imgBkg, {option_}, "check_nr.png", "check_ov.png", "check_dn.png");
  ReskinButtons(ctx, imgBkg, {dir_[0]}, "cow_nr.png", "cow_dn.png", "cow_dn.png");
  ReskinButtons(ctx, imgBkg, {dir_[1]}, "acow_nr.png", "acow_dn.png", "acow_dn.png");
  ReskinSliders(ctx, imgBkg, {speed_, bright_}, "bar.png", "bar_ov.png", "slider2.png");
  if (effect_combo_) effect_combo_->SetContext(ctx);
  update();
}

PadPreviewSettings CLedPadDlg_Std::PreviewSettings() const {
  PadPreviewSettings s;
  s.effect = nEffect;
  s.speed = speed_ ? speed_->GetValue() : 2;
  // A hidden or missing brightness slider previews at 0x100, and with no direction button the
  // preview runs clockwise.
  s.brightness = bright_ && has_bright_ ? bright_->GetValue() : 0x100;
  s.clockwise = !dir_[0] || dir_[0]->IsChecked();
  // Only the first shown_colours_ swatches count, and each selected one adds its colour in swatch
  // order.
  for (int i = 0; i < shown_colours_; ++i)
    if (swatches_[static_cast<std::size_t>(i)]->bSelected) s.colours.push_back(swatches_[static_cast<std::size_t>(i)]->clrValue);
  return s;
}

void CLedPadDlg_Std::RestartPreview() {
  if (!picture_ || nEffect < 0) return;
  // Without a description, or when the pad part has no ShowEffect, the running preview is stopped
  // instead of set.
  if (!services().desc || !services().desc->Pad.ShowEffect) {
    picture_->StopPreview();
    return;
  }
  picture_->SetPreview(PreviewSettings());
}

void CLedPadDlg_Std::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case msg::kCommand: OnCommand(static_cast<int>(wParam)); break;
    // While dragging, only the value labels repaint. The value is committed and the preview
    // restarted once the slider sends kSliderValue.
    case msg::kSliderMoving: update(); break;
    case msg::kSliderValue:
      update();
      Commit();
      RestartPreview();
      break;
    case msg::kSwatchRelease: OnSwatchRelease(static_cast<int>(lParam), wParam == 1); break;
    case msg::kColourChosen:
      // lParam is the swatch index, and picking a colour for a swatch also selects it before the
      // commit.
      if (lParam >= 0 && lParam < kSwatches) swatches_[static_cast<std::size_t>(lParam)]->SetSelected(true);
      Commit();
      RestartPreview();
      break;
    default: CPage::OnMessage(message, wParam, lParam); break;
  }
}

// Releasing an unselected swatch always selects it. Deselecting is refused if it would leave none
// selected: with only swatch 2 selected, the count is 1, so the method returns without a commit.
void CLedPadDlg_Std::OnSwatchRelease(int index, bool was_unselected) {
  if (index < 0 || index >= kSwatches) return;
  CColorBtnDlg* s = swatches_[static_cast<std::size_t>(index)];
  if (was_unselected) {
    s->SetSelected(true);
  } else {
    // The last selected colour stays selected.
    int selected = 0;
    // The count covers all swatches, including ones the current effect hides.
    for (int i = 0; i < kSwatches; ++i) selected += swatches_[static_cast<std::size_t>(i)]->bSelected ? 1 : 0;
    if (selected < 2) return;
    s->SetSelected(false);
  }
  Commit();
  RestartPreview();
}

void CLedPadDlg_Std::OnCommand(int id) {
  switch (id) {
    case kEffectCombo:
      // Changing the effect resets the controls through ShowEffect and then commits those
      // defaults.
      nEffect = effect_combo_->SelectedValue();
      ShowEffect(nEffect);
      break;
    case kClockwise:
    case kAnticlockwise:
      // Both buttons are set on each click, so only the clicked one stays checked.
      if (dir_[0]) dir_[0]->SetChecked(id == kClockwise);
      if (dir_[1]) dir_[1]->SetChecked(id != kClockwise);
      break;
    // Other ids return here, so they neither commit nor restart the preview.
    default: return;
  }
  Commit();
  RestartPreview();
}

void CLedPadDlg_Std::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintLedPage(p, services(), imgBkg, rect());
  DrawLedLabel(p, services(), QRect(kX, kEffectLabelY, kX2 - kX - 10, 18), LedText(services(), "tc_ms14"));
  auto value_label = [&](int y, const char* id, const QString& value) {
    DrawLedLabel(p, services(), QRect(kX2, y, kLedSliderLength, 18), LedText(services(), id));
    // The value text sits 20 px lower than the label, just past the slider's right end.
    DrawLedLabel(p, services(), QRect(kX2 + kLedSliderLength + 8, y + 20, 60, 18), value);
  };
  if (has_speed_ && speed_) value_label(kSpeedLabelY, "tc_speed", QString::number(speed_->GetValue()));
  if (has_bright_ && bright_)
    value_label(kBrightLabelY, "tc_brightness", QString::number(bright_->GetValue(), 16) + " %");
  if (has_dir_) DrawLedLabel(p, services(), QRect(kX, kDirLabelY, kX2 - kX - 10, 18), LedText(services(), "tc_direct"));
  if (shown_colours_ > 0)
    DrawLedLabel(p, services(), QRect(kX, kColourLabelY, kColourX - kX - 6, 18), LedText(services(), "tc_adv_str4"));
}

}  // namespace nimbrel
