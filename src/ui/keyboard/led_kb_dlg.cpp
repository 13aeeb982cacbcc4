/*
 * Builds the keyboard lighting controls under the keyboard picture and keeps them, the stored
 * profile and the picture in step. Each control change arrives through OnMessage, is committed at
 * once through services().Edit, and then refreshes the visible controls (ShowEffectControls) and
 * the picture (UpdatePicture, RestartPreview). Described effects play a preview built from the
 * controls' current values. The custom effect shows the stored colour group instead, which key
 * clicks, bands and swatches change per key through each cell's matrix index. Until SetPicture
 * links a picture, picture updates do nothing and the picture's messages do not reach this page.
 */
#include "ui/keyboard/led_kb_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>

#include "base/log.h"
#include "descriptions/device_descriptions.h"
#include "model/profile_store.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/keyboard/kb_color_dlg.h"
#include "ui/keyboard/led_page_common.h"
#include "ui/mouse/color_btn_dlg.h"

namespace nimbrel {
namespace {

// The page sits under the keyboard picture, as wide as it: three columns.
constexpr int kX = 15;    // view, effect, group
constexpr int kX2 = 250;  // speed and brightness; the custom effect's swatches
constexpr int kX3 = 480;  // direction, option, main colour
constexpr int kSwatch = 24;
constexpr int kViewY = 10;
constexpr int kEffectLabelY = 44;
constexpr int kEffectY = 64;
constexpr int kGroupY = 100;
constexpr int kSpeedLabelY = 10;
constexpr int kSpeedY = 30;
constexpr int kBrightLabelY = 60;
constexpr int kBrightY = 80;
constexpr int kDirLabelY = 10;
constexpr int kDirY = 30;
constexpr int kOptionY = 68;
constexpr int kColourLabelY = 92;
constexpr int kColourY = 112;
constexpr int kBrushLabelY = 10;
constexpr int kBrushY = 30;

// Used when the constructor gets no generator; rng_ later feeds every BuildKbPreview call.
std::unique_ptr<KbRandom> ClockSeeded() {
  return std::make_unique<KbSeededRandom>(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void ShowIf(QWidget* w, bool shown) {
  if (w) w->setVisible(shown);
}

}  // namespace

CLedKbDlg_TarnStd::CLedKbDlg_TarnStd(UiServices& services, QWidget* parent, std::unique_ptr<KbRandom> rng)
    : CPage(services, parent), rng_(rng ? std::move(rng) : ClockSeeded()) {
  setFixedSize(kPageWidth, kPageHeight);
  // Strong focus lets the page receive the key events that HandleKey feeds to the preview.
  setFocusPolicy(Qt::StrongFocus);
  BuildPage();
}

CLedKbDlg_TarnStd::~CLedKbDlg_TarnStd() = default;

const KeyboardDescription& CLedKbDlg_TarnStd::Kb() const { return services().desc->Kb; }

const KbLedSlot* CLedKbDlg_TarnStd::Slot(int effect) const {
  // Returns null outside the slot table; callers then show no effect controls and build no
  // preview.
  return effect >= 0 && effect < kKbLedSlots ? &Kb().ledSlots[static_cast<std::size_t>(effect)] : nullptr;
}

// The custom effect is the item after the described effects, as the editor
// counts it.
int CLedKbDlg_TarnStd::CustomEffect() const { return Kb().UsableEffectNum(); }
bool CLedKbDlg_TarnStd::IsCustom() const { return nEffect == CustomEffect(); }
// The range is inclusive; for example, CustomGp {2, 4} allows painting in groups 2, 3 and 4.
bool CLedKbDlg_TarnStd::InCustomRange(int g) const { return g >= Kb().CustomGp[0] && g <= Kb().CustomGp[1]; }

void CLedKbDlg_TarnStd::BuildPage() {
  const SkinContext& ctx = services().skin;
  imgThumb = LoadSkinImage(ctx, "slider2.png");
  view_[0] = CreatePngBtn(ctx, this, imgBkg, "view_nr.png", "view_ov.png", "view_dn.png", true, false,
                          LedText(services(), "tc_ms3"), kX, kViewY);
  view_[1] = CreatePngBtn(ctx, this, imgBkg, "view_nr.png", "view_ov.png", "view_dn.png", true, false,
                          LedText(services(), "tc_kb2"), kX + 110, kViewY);
  effect_combo_ = CreateComboBtn(ctx, this, imgBkg, "combo2_nr.png", "combo2_ov.png", "combo2_nr.png", false, {}, kX,
                                 kEffectY);
  group_combo_ = CreateComboBtn(ctx, this, imgBkg, "combo2_nr.png", "combo2_ov.png", "combo2_nr.png", false, {}, kX,
                                kGroupY);
  speed_ = CreateLedSlider(services(), this, imgBkg, imgThumb, 1, std::max(1, Kb().SpeedNum), kSpeedSliderId, kX2,
                           kSpeedY);
  bright_ = CreateLedSlider(services(), this, imgBkg, imgThumb, 1, std::max(1, Kb().BriNum), kBrightnessSliderId, kX2,
                            kBrightY);
  dir_[0] = CreatePngBtn(ctx, this, imgBkg, "lbtn_nr.png", "lbtn_ov.png", "lbtn_ov.png", true, false, {}, kX3, kDirY);
  dir_[1] = CreatePngBtn(ctx, this, imgBkg, "rbtn_nr.png", "rbtn_ov.png", "rbtn_ov.png", true, false, {}, kX3 + 40,
                         kDirY);
  option_ = CreatePngBtn(ctx, this, imgBkg, "check_nr.png", "check_ov.png", "check_dn.png", true, false, {}, kX3,
                         kOptionY);
  // The ids make the view buttons' commands arrive in OnCommand.
  const int ids[] = {kLightView, kOtherView};
  for (int i = 0; i < 2; ++i)
    if (view_[static_cast<std::size_t>(i)]) view_[static_cast<std::size_t>(i)]->SetCtrlId(ids[i]);
  if (effect_combo_) {
    effect_combo_->SetCtrlId(kEffectCombo);
    effect_combo_->SetContext(ctx);
  }
  if (group_combo_) {
    group_combo_->SetCtrlId(kGroupCombo);
    group_combo_->SetContext(ctx);
  }
  if (dir_[0]) dir_[0]->SetCtrlId(kDirLeft);
  if (dir_[1]) dir_[1]->SetCtrlId(kDirRight);
  if (option_) option_->SetCtrlId(kOptionCheck);

  // Each swatch gets its own index. The brush and all-keys swatches use kBrushTarget and
  // kAllKeysTarget, the values OnColour compares against.
  auto swatch = [&](int x, int y, int index) {
    auto* s = new CColorBtnDlg(&services(), this);
    s->setGeometry(x, y, kSwatch, kSwatch);
    s->nIndex = index;
    s->nOpenMode = 1;
    if (services().gVar) s->clrFrame = services().gVar->clrPopWndBkg;
    return s;
  };
  main_swatch_ = swatch(kX3, kColourY, 0);
  for (int i = 0; i < 6; ++i) {
    more_swatches_[static_cast<std::size_t>(i)] = swatch(kX3 + 30 * (i + 1), kColourY, i + 1);
    // Every visibility path in this file keeps the six extra swatches hidden.
    more_swatches_[static_cast<std::size_t>(i)]->hide();
  }
  brush_swatch_ = swatch(kX2, kBrushY, kBrushTarget);
  all_swatch_ = swatch(kX2 + 110, kBrushY, kAllKeysTarget);
  brush_swatch_->SetColour(clrBrush);
  all_swatch_->SetColour(clrAllKeys);

  FillEffectList();
  if (group_combo_) {
    // The group count is capped at the profile's group capacity, and a negative count gives no
    // items.
    const int groups = std::clamp(Kb().VorirerGroupNum, 0, kProfileColourGroups);
    for (int g = 0; g < groups; ++g)
      group_combo_->AddItem(0, g, LedText(services(), "tc_game_mode" + std::to_string(g + 1)));
  }
  if (view_[0]) view_[0]->SetChecked(true);
}

void CLedKbDlg_TarnStd::FillEffectList() {
  if (!effect_combo_) return;
  effect_combo_->ClearList(0);
  // The zeroed record only lets an editor be built to ask for the offered effects; no edit is made
  // on it.
  ProfileRecord dummy{};
  // The offered effects are the editor's: one list for the window and the
  // command line.
  ProfileEditor ed(dummy, *services().gVar, *services().desc, nullptr, nullptr);
  for (const OfferedEffect& o : ed.OfferedKeyboardEffects())
    effect_combo_->AddItem(0, o.index, LedText(services(), o.text_id));
  effect_combo_->SetActiveList(0);
}

void CLedKbDlg_TarnStd::SetPicture(CKBColorDlg* picture) {
  picture_ = picture;
  // With the page as notify target, the picture's key clicks and band selections arrive in this
  // page's OnMessage.
  if (picture_) picture_->SetNotifyTarget(this);
  UpdatePicture();
}

void CLedKbDlg_TarnStd::SetBackground(const QImage& slice) {
  imgBkg = slice;
  update();
}

// ------------------------------------------------------------- profile

void CLedKbDlg_TarnStd::LoadFromProfile() {
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  if (!pro) return;
  const KeyboardSection& kb = pro->Keyboard();
  int group = kb.nCurGameGroup.get();
  // An out-of-range group is logged and reset to 0 in the profile as well as on the page.
  if (group >= kProfileColourGroups) {
    g_pfnLog("Get wrong nCurGameGroup value");
    group = 0;
    services().Edit([](ProfileEditor& ed) { return ed.SelectColourGroup(0); });
  }
  nGroup = group;
  if (group_combo_) group_combo_->SelectValue(nGroup);
  const int e = kb.nKbLedEffect().get();
  bool offered = false;
  if (effect_combo_)
    for (const auto& item : effect_combo_->Items(0)) offered |= item.value == e;
  // An effect the list does not offer leaves the page as it was.
  if (!offered) return;
  // The group above has already been taken even when the effect is refused.
  nEffect = e;
  effect_combo_->SelectValue(e);
  ShowEffectControls(e);
  UpdatePicture();
  update();
}

void CLedKbDlg_TarnStd::SaveToProfile() {
  // Every control commits its change at once; what is left is a difference
  // between the controls and the store (a profile switched underneath).
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  // Nothing is saved while no effect has been chosen.
  if (!pro || nEffect < 0) return;
  const KeyboardSection& kb = pro->Keyboard();
  if (kb.nKbLedEffect().get() == nEffect && kb.nCurGameGroup.get() == nGroup) return;
  KbLightEdit e;
  e.effect = nEffect;
  // The effect is committed first, then the group only when it differs.
  Commit(e);
  if (kb.nCurGameGroup.get() != nGroup) services().Edit([&](ProfileEditor& ed) { return ed.SelectColourGroup(nGroup); });
}

void CLedKbDlg_TarnStd::UpdateTexts() {
  // The lists are rebuilt with the current texts, and the selections are restored from nEffect and
  // nGroup.
  FillEffectList();
  if (effect_combo_ && nEffect >= 0) effect_combo_->SelectValue(nEffect);
  if (group_combo_) {
    group_combo_->ClearList(0);
    const int groups = std::clamp(Kb().VorirerGroupNum, 0, kProfileColourGroups);
    for (int g = 0; g < groups; ++g)
      group_combo_->AddItem(0, g, LedText(services(), "tc_game_mode" + std::to_string(g + 1)));
    group_combo_->SelectValue(nGroup);
  }
  if (view_[0]) view_[0]->SetCaption(LedText(services(), "tc_ms3"));
  if (view_[1]) view_[1]->SetCaption(LedText(services(), "tc_kb2"));
  update();
}

void CLedKbDlg_TarnStd::ReloadSkin() {
  const SkinContext& ctx = services().skin;
  // The background slice is fetched first, so the reskinned controls are built over the new
  // background.
  if (background_source_) imgBkg = background_source_();
  imgThumb = LoadSkinImage(ctx, "slider2.png");
  ReskinButtons(ctx, imgBkg, {view_[0], view_[1]}, "view_nr.png", "view_ov.png", "view_dn.png");
  ReskinButtons(ctx, imgBkg, {effect_combo_, group_combo_}, "combo2_nr.png", "combo2_ov.png", "combo2_nr.png");
  ReskinButtons(ctx, imgBkg, {dir_[0]}, "lbtn_nr.png", "lbtn_ov.png", "lbtn_ov.png");
  ReskinButtons(ctx, imgBkg, {dir_[1]}, "rbtn_nr.png", "rbtn_ov.png", "rbtn_ov.png");
  ReskinButtons(ctx, imgBkg, {option_}, "check_nr.png", "check_ov.png", "check_dn.png");
  ReskinSliders(ctx, imgBkg, {speed_, bright_}, "bar.png", "bar_ov.png", "slider2.png");
  if (effect_combo_) effect_combo_->SetContext(ctx);
  if (group_combo_) group_combo_->SetContext(ctx);
  if (picture_) picture_->ReloadSkin(ctx);
  update();
}

// ------------------------------------------------------------ controls

void CLedKbDlg_TarnStd::ShowLightingControls(bool shown) {
  // Shows or hides every lighting control, then ShowEffectControls narrows the shown set to the
  // current effect.
  for (QWidget* w : std::initializer_list<QWidget*>{effect_combo_, group_combo_, speed_, bright_, option_, dir_[0],
                                                    dir_[1], main_swatch_, brush_swatch_, all_swatch_})
    ShowIf(w, shown);
  for (auto* s : more_swatches_) ShowIf(s, false);
  if (shown && nEffect >= 0) ShowEffectControls(nEffect);
}

void CLedKbDlg_TarnStd::ShowEffectControls(int e) {
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  const bool custom = e == CustomEffect();
  const KbLedSlot* slot = Slot(e);
  // Flags w[2] to w[6] of the effect's slot decide which controls it has; the custom effect and
  // slot-less effects have none. The flags are set even in the other view, for paintEvent and a
  // later switch back.
  has_speed_ = !custom && slot && slot->w[2];
  has_bright_ = !custom && slot && slot->w[3];
  has_dir_ = !custom && slot && slot->w[4];
  has_option_ = !custom && slot && slot->w[5];
  has_colour_ = !custom && slot && slot->w[6];
  if (!bLightView) return;
  ShowIf(speed_, has_speed_);
  ShowIf(bright_, has_bright_);
  ShowIf(dir_[0], has_dir_);
  ShowIf(dir_[1], has_dir_);
  ShowIf(option_, has_option_);
  // The group combo is shown only for the custom effect.
  ShowIf(group_combo_, custom);
  ShowIf(brush_swatch_, custom && InCustomRange(nGroup));
  ShowIf(all_swatch_, custom && InCustomRange(nGroup));
  for (auto* s : more_swatches_) ShowIf(s, false);
  // Without a current profile, or with an effect outside the stored effects, only the main
  // swatch's visibility is set and the control values are left alone.
  if (!pro || e < 0 || e >= kProfileKbEffects) {
    ShowIf(main_swatch_, has_colour_);
    return;
  }
  const KbEffectRecord& r = pro->Keyboard().effect[static_cast<std::size_t>(e)];
  // Stored values are clamped to the slider range; for example, with SpeedNum 5, a stored speed of
  // 0 shows as 1 and a stored speed of 9 as 5.
  const int speed = std::clamp(r.nSpeed.get(), 1, std::max(1, Kb().SpeedNum));
  int bright = std::clamp(r.nBrightness.get(), 1, std::max(1, Kb().BriNum));
  // On draw type 1 an effect without speed shows full brightness, whatever is stored.
  if (Kb().KbDrawType == 1 && !has_speed_) bright = Kb().BriNum;
  if (speed_) speed_->SetPos(speed, false);
  if (bright_) bright_->SetPos(bright, false);
  const int index = std::clamp(r.nColorIndex.get(), 0, kKbEffectColours - 1);
  if (main_swatch_) main_swatch_->SetColour(r.clr[static_cast<std::size_t>(index)].get());
  // Only a stored 2 means right; any other value shows left.
  const bool left = r.nDirection.get() != 2;
  if (dir_[0]) dir_[0]->SetChecked(left);
  if (dir_[1]) dir_[1]->SetChecked(!left);
  if (option_) option_->SetChecked(r.bOption.get() != 0);
  // With the option the effect cycles its own colours: no main colour.
  ShowIf(main_swatch_, has_colour_ && !(has_option_ && r.bOption.get() != 0));
  update();
}

int CLedKbDlg_TarnStd::MatrixOf(int cell) const {
  // Returns -1 for cells beyond the described keys.
  if (cell < 0 || cell >= std::min(Kb().nKeyNum, kMaxKbKeys)) return -1;
  return Kb().g_defKEY[static_cast<std::size_t>(cell)].nMatrixInx.get();
}

void CLedKbDlg_TarnStd::LoadGroupColours() {
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  if (!picture_ || !pro) return;
  // The picture is cleared before the group check, so an invalid group leaves it blank.
  picture_->ClearColours();
  if (nGroup < 0 || nGroup >= kProfileColourGroups) return;
  const auto& colours = pro->Keyboard().groupColour[static_cast<std::size_t>(nGroup)];
  const int keys = std::min(Kb().nKeyNum, kMaxKbKeys);
  for (int k = 0; k < keys; ++k) {
    const int m = MatrixOf(k);
    // Keys whose matrix index lies outside the group's slots stay uncoloured.
    if (m >= 0 && m < kColourGroupSlots) picture_->SetKeyColour(k, colours[static_cast<std::size_t>(m)].get());
  }
}

void CLedKbDlg_TarnStd::UpdatePicture() {
  if (!picture_ || nEffect < 0) return;
  // The picture is always put in colour mode. For the custom effect, bands are allowed only in the
  // custom group range.
  picture_->SetMode(CKBColorDlg::kColourMode);
  if (IsCustom()) {
    picture_->StopPreview();
    LoadGroupColours();
    picture_->SetSelectedKey(-1);
    picture_->SetBandAllowed(InCustomRange(nGroup));
    return;
  }
  // Only the profile's key count of cells is cleared before the preview starts.
  picture_->ClearColours(kProfileKbKeys);
  picture_->SetSelectedKey(-1);
  picture_->SetBandAllowed(false);
  RestartPreview();
}

void CLedKbDlg_TarnStd::RestartPreview() {
  if (!picture_ || nEffect < 0 || IsCustom()) return;
  // ShowEffect holds one bit per effect, and effects from 32 up cannot have a bit. For example,
  // ShowEffect 0x5 previews effects 0 and 2, while effect 1 stops the preview and clears the
  // picture.
  if (nEffect >= 32 || !(Kb().ShowEffect & (1u << nEffect))) {
    picture_->StopPreview();
    picture_->ClearColours();
    return;
  }
  const KbLedSlot* slot = Slot(nEffect);
  if (!slot) return;
  KbPreviewSettings s;
  s.effect = slot->effect();
  // Settings come from the controls rather than the store; each control commits as it changes, so
  // the two match.
  s.colour = main_swatch_ ? main_swatch_->clrValue : 0;
  s.speed = speed_ ? speed_->GetValue() : 1;
  s.brightness = bright_ ? bright_->GetValue() : 1;
  // The option counts only when the effect has one.
  s.option = option_ && has_option_ && option_->IsChecked();
  // 2 when the right button is checked, otherwise 1.
  s.direction = dir_[1] && dir_[1]->IsChecked() ? 2 : 1;
  s.direction_shown = has_dir_;
  s.RespireType = Kb().RespireType;
  s.MinLightEffectOFF = Kb().MinLightEffectOFF;
  s.NeonSpeed = Kb().NeonSpeed;
  s.layout = {Kb().KbLayout, Kb().PaomaType, Kb().EftKeyEx};
  picture_->ClearColours(kProfileKbKeys);
  // Without a descriptor the picture stays cleared; SetPreview can still refuse one.
  if (const auto d = BuildKbPreview(s, *rng_)) picture_->SetPreview(*d);
}

void CLedKbDlg_TarnStd::Commit(const KbLightEdit& e) {
  services().Edit([&](ProfileEditor& ed) { return ed.SetKeyboardLight(e); });
}

void CLedKbDlg_TarnStd::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case msg::kCommand: OnCommand(static_cast<int>(wParam)); break;
    // Slider messages carry the control id in lParam.
    case msg::kSliderValue: OnSlider(static_cast<int>(lParam), static_cast<int>(wParam), true); break;
    case msg::kSliderMoving: OnSlider(static_cast<int>(lParam), static_cast<int>(wParam), false); break;
    case msg::kColourChosen:
    // Both colour messages carry the colour in wParam and the target swatch's index in lParam.
    case msg::kColourForTarget: OnColour(static_cast<Colour>(wParam), static_cast<int>(lParam)); break;
    case msg::kKbKeyClicked: OnKeyClicked(static_cast<int>(wParam)); break;
    case msg::kKbKeysSelected: OnKeysSelected(); break;
    default: CPage::OnMessage(message, wParam, lParam); break;
  }
}

void CLedKbDlg_TarnStd::OnCommand(int id) {
  switch (id) {
    case kEffectCombo: {
      // The choice is committed before nEffect and the page follow it.
      const int e = effect_combo_->SelectedValue();
      KbLightEdit edit;
      edit.effect = e;
      Commit(edit);
      nEffect = e;
      ShowEffectControls(e);
      UpdatePicture();
      break;
    }
    case kGroupCombo: {
      const int g = group_combo_->SelectedValue();
      // A refused group change puts the combo back on the current group.
      if (services().Edit([&](ProfileEditor& ed) { return ed.SelectColourGroup(g); }).refused()) {
        group_combo_->SelectValue(nGroup);
        break;
      }
      nGroup = g;
      ShowEffectControls(nEffect);
      UpdatePicture();
      break;
    }
    case kOptionCheck: {
      KbLightEdit edit;
      // The new state is the opposite of the button's current check and is set explicitly. With
      // the option on, the effect cycles its own colours, so the main swatch is hidden.
      edit.option = option_->IsChecked() ? false : true;
      option_->SetChecked(*edit.option);
      Commit(edit);
      ShowIf(main_swatch_, has_colour_ && !*edit.option);
      RestartPreview();
      break;
    }
    case kDirLeft:
    case kDirRight: {
      // The two direction buttons are exclusive; the store gets 1 for left and 2 for right.
      const bool left = id == kDirLeft;
      dir_[0]->SetChecked(left);
      dir_[1]->SetChecked(!left);
      KbLightEdit edit;
      edit.direction = left ? 1 : 2;
      Commit(edit);
      RestartPreview();
      break;
    }
    case kLightView:
    case kOtherView: {
      bLightView = id == kLightView;
      if (view_[0]) view_[0]->SetChecked(bLightView);
      if (view_[1]) view_[1]->SetChecked(!bLightView);
      ShowLightingControls(bLightView);
      // Reports the view as 1 for the lighting view and 0 for the other, to view_target_ when set,
      // otherwise to the parent.
      PostUiMessage(view_target_ ? view_target_.data() : parent(), msg::kKbViewChanged, bLightView ? 1 : 0, 0);
      update();
      break;
    }
    default: break;
  }
  update();
}

void CLedKbDlg_TarnStd::OnSlider(int id, int, bool committed) {
  // A moving slider only repaints its value text; only a released value is committed and restarts
  // the preview.
  update();  // the value texts
  if (!committed) return;
  KbLightEdit edit;
  if (id == kSpeedSliderId && speed_)
    edit.speed = speed_->GetValue();
  else if (id == kBrightnessSliderId && bright_)
    edit.brightness = bright_->GetValue();
  else
    return;
  Commit(edit);
  RestartPreview();
}

void CLedKbDlg_TarnStd::OnColour(Colour c, int target) {
  c &= 0xFFFFFF;
  // For a described effect any chosen colour becomes its main colour, and the option button is
  // shown unchecked.
  if (!IsCustom()) {
    if (main_swatch_) main_swatch_->SetColour(c);
    if (option_) option_->SetChecked(false);
    KbLightEdit edit;
    edit.colour = c;
    Commit(edit);
    ShowIf(main_swatch_, has_colour_ && bLightView);
    RestartPreview();
    return;
  }
  // For the custom effect the brush colour is only remembered, while the all-keys colour paints
  // every key at once; other targets are ignored.
  if (target == kBrushTarget) {
    clrBrush = c;
    if (brush_swatch_) brush_swatch_->SetColour(c);
  } else if (target == kAllKeysTarget) {
    clrAllKeys = c;
    if (all_swatch_) {
      all_swatch_->SetColour(c);
      // Colour 0 means no colour, and the swatch is flagged to show that.
      all_swatch_->bNoColour = c == 0;
      all_swatch_->update();
    }
    PaintAllKeys(c);
  }
}

void CLedKbDlg_TarnStd::PaintAllKeys(Colour c) {
  if (!InCustomRange(nGroup)) return;
  const int keys = std::min(Kb().nKeyNum, kMaxKbKeys);
  // A negative NoColorKey allows every slot; otherwise only matrix indices below it are painted.
  // For example, NoColorKey 100 paints slots 0 to 99 when the group has more.
  const int limit = Kb().NoColorKey < 0 ? kColourGroupSlots : std::min(Kb().NoColorKey, kColourGroupSlots);
  // All keys change in one Edit call, which stops at the first refusal and returns it.
  services().Edit([&](ProfileEditor& ed) {
    EditResult last = EditResult::Unchanged();
    for (int k = 0; k < keys; ++k) {
      const int m = MatrixOf(k);
      if (m < 0 || m >= limit) continue;
      last = ed.SetGroupKeyColour(nGroup, m, c);
      if (last.refused()) return last;
    }
    return last;
  });
  // The picture is reloaded from the store, so it shows what was actually stored, even after a
  // partial stop.
  LoadGroupColours();
}

void CLedKbDlg_TarnStd::OnKeyClicked(int cell) {
  if (!IsCustom() || !InCustomRange(nGroup) || !picture_) return;
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  const int m = MatrixOf(cell);
  const int limit = Kb().NoColorKey < 0 ? kColourGroupSlots : std::min(Kb().NoColorKey, kColourGroupSlots);
  if (!pro || m < 0 || m >= limit) return;
  const Colour now = pro->Keyboard().groupColour[static_cast<std::size_t>(nGroup)][static_cast<std::size_t>(m)].get();
  // A click toggles the key: a coloured key becomes 0, and an uncoloured key takes the brush
  // colour.
  const Colour next = now != 0 ? 0 : clrBrush;
  // The picture changes only when the store reports the colour stored.
  if (services().Edit([&](ProfileEditor& ed) { return ed.SetGroupKeyColour(nGroup, m, next); }).stored())
    picture_->SetKeyColour(cell, next);
}

void CLedKbDlg_TarnStd::OnKeysSelected() {
  if (!IsCustom() || !InCustomRange(nGroup) || !picture_) return;
  const ProfileRecord* pro = services().store ? services().store->Current() : nullptr;
  if (!pro) return;
  const auto& colours = pro->Keyboard().groupColour[static_cast<std::size_t>(nGroup)];
  const int limit = Kb().NoColorKey < 0 ? kColourGroupSlots : std::min(Kb().NoColorKey, kColourGroupSlots);
  std::vector<std::pair<int, int>> changes;  // cell, matrix index
  for (int cell : picture_->SelectedList()) {
    const int m = MatrixOf(cell);
    // Keys already in the brush colour are skipped, and an empty change list makes no edit.
    if (m >= 0 && m < limit && colours[static_cast<std::size_t>(m)].get() != clrBrush) changes.push_back({cell, m});
  }
  if (changes.empty()) return;
  services().Edit([&](ProfileEditor& ed) {
    EditResult last = EditResult::Unchanged();
    for (const auto& [cell, m] : changes) {
      last = ed.SetGroupKeyColour(nGroup, m, clrBrush);
      if (last.refused()) return last;
    }
    return last;
  });
  // The picture is reloaded from the store rather than patched cell by cell.
  LoadGroupColours();
}

// ---------------------------------------------------------------- keys

bool CLedKbDlg_TarnStd::HandleKey(const QKeyEvent& e) {
  // While the preview captures keys, every key event is consumed. Presses are mapped to a
  // virtual-key code and passed on, and a code of 0 or less is ignored.
  if (picture_ && picture_->CapturesKeys()) {
    if (e.type() == QEvent::KeyPress && key_mapper_) {
      const int vk = key_mapper_(e);
      if (vk > 0) picture_->OnKeyPressed(vk);
    }
    return true;
  }
  // These keys are consumed without action, so they never reach CPage's handling.
  switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_F1: return true;
    default: return false;
  }
}

void CLedKbDlg_TarnStd::keyPressEvent(QKeyEvent* e) {
  // Presses and releases go through the same test, so a consumed key is consumed both ways.
  if (HandleKey(*e))
    e->accept();
  else
    CPage::keyPressEvent(e);
}

void CLedKbDlg_TarnStd::keyReleaseEvent(QKeyEvent* e) {
  if (HandleKey(*e))
    e->accept();
  else
    CPage::keyReleaseEvent(e);
}

// ------------------------------------------------------------ painting

void CLedKbDlg_TarnStd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintLedPage(p, services(), imgBkg, rect());
  // The other view paints only the background.
  if (!bLightView) return;
  DrawLedLabel(p, services(), QRect(kX, kEffectLabelY, kX2 - kX - 10, 18), LedText(services(), "tc_ms14"));
  // The custom effect's labels are drawn only while the brush swatch is visible.
  if (IsCustom()) {
    if (brush_swatch_ && brush_swatch_->isVisible()) {
      DrawLedLabel(p, services(), QRect(kX2, kBrushLabelY, 105, 18), LedText(services(), "tc_ms8"));
      DrawLedLabel(p, services(), QRect(kX2 + 110, kBrushLabelY, 120, 18), LedText(services(), "tc_adv_str4"));
    }
    return;
  }
  // The value is drawn right of the slider and 20 px lower, which is why OnSlider repaints on
  // every move.
  auto value_label = [&](int y, const char* id, CPngSliderBar* bar) {
    DrawLedLabel(p, services(), QRect(kX2, y, kLedSliderLength, 18), LedText(services(), id));
    if (bar)
      DrawLedLabel(p, services(), QRect(kX2 + kLedSliderLength + 8, y + 20, 40, 18), QString::number(bar->GetValue()));
  };
  if (has_speed_) value_label(kSpeedLabelY, "tc_speed", speed_);
  if (has_bright_) value_label(kBrightLabelY, "tc_brightness", bright_);
  const int w3 = kPageWidth - kX3 - 10;
  if (has_dir_) DrawLedLabel(p, services(), QRect(kX3, kDirLabelY, w3, 18), LedText(services(), "tc_direct"));
  if (has_option_)
    DrawLedLabel(p, services(), QRect(kX3 + 20, kOptionY - 3, w3 - 20, 18), LedText(services(), "tc_adv_str5"));
  if (main_swatch_ && main_swatch_->isVisible())
    DrawLedLabel(p, services(), QRect(kX3, kColourLabelY, w3, 18), LedText(services(), "tc_adv_str4"));
}

}  // namespace nimbrel
