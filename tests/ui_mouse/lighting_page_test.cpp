// The three mouse lighting pages through their widgets: which effects and
// controls they offer, what they store, what reaches the virtual mouse and
// what they send to the picture's preview.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>

#include "mouse_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/color_panel_dlg.h"
#include "ui/mouse/led_ms_2light_dlg.h"
#include "ui/mouse/led_ms_sig_dlg.h"
#include "ui/mouse/led_ms_std_dlg.h"

namespace nimbrel {
namespace {

using test::MousePages;
using test::Pump;
using test::SendMouse;
using Configure = std::function<void(GlobalSettings&, DeviceDescriptions&)>;

MouseLedSlot MakeSlot(int effect, int preview, int speed, int bright, int dir, int option, int colours) {
  MouseLedSlot s;
  // The fields in order: 1, preview kind, effect id, the speed, brightness, direction and option
  // flags, the colour count, then eight colours; a case below sets w[0] to 0 to switch a slot off.
  s.w = {1, preview, effect, speed, bright, dir, option, colours, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF,
         0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080};
  return s;
}

// Six slots of the standard page: slot i has the effect id i + 1.
Configure StandardSlots(const std::function<void(MouseDescription&)>& more = {}) {
  return [more](GlobalSettings& g, DeviceDescriptions& d) {
    // Firmware 1, the slots cleared, then six filled; more edits the description afterwards.
    g.nMsFw = 1;
    d.Ms.ledSlots = {};
    d.Ms.ledSlots[0] = MakeSlot(1, 1, 0, 1, 0, 0, 1);   // static: brightness, one colour
    d.Ms.ledSlots[1] = MakeSlot(2, 3, 1, 1, 0, 0, 7);   // breathing: speed, brightness, 7 colours
    d.Ms.ledSlots[2] = MakeSlot(5, 5, 1, 1, 1, 1, 7);   // wave: everything
    d.Ms.ledSlots[3] = MakeSlot(8, 9, 0, 0, 0, 0, 0);   // DPI colour: no colours of its own
    d.Ms.ledSlots[4] = MakeSlot(3, 2, 1, 0, 0, 0, 0);
    d.Ms.ledSlots[5] = MakeSlot(4, 4, 1, 0, 0, 0, 2);
    if (more) more(d.Ms);
  };
}

struct StdRig : MousePages {
  explicit StdRig(const Configure& c = StandardSlots()) : MousePages(c) {
    page = std::make_unique<CLedMsDlg_VeskStd>(services, nullptr, QPoint(743, 41));
    // Every preview input the page sends is recorded, so tests can read the latest with
    // previews.back().
    page->onPreview = [this](const MousePreviewInput& in) { previews.push_back(in); };
  }
  std::unique_ptr<CLedMsDlg_VeskStd> page;
  std::vector<MousePreviewInput> previews;

  void Load(int effect, std::uint32_t mask = 0x1) {
    // Colour i is stored as 0x010101 * (i + 1), so clr[2] reads 0x030303.
    Mode().nLedEffect = effect;
    Mode().led[static_cast<std::size_t>(effect)].dwColorMask = mask;
    Mode().led[static_cast<std::size_t>(effect)].nSpeed = 2;
    Mode().led[static_cast<std::size_t>(effect)].nBrightness = 3;
    Mode().led[static_cast<std::size_t>(effect)].nDirection = 3;
    for (int i = 0; i < 8; ++i) Mode().led[static_cast<std::size_t>(effect)].clr[static_cast<std::size_t>(i)] = 0x010101u * (i + 1);
    page->LoadFromProfile();
  }
  // A release alone toggles a swatch's selection.
  void Release(CColorBtnDlg* sw) {
    SendMouse(sw, QEvent::MouseButtonRelease, {5, 5});
    Pump();
  }
  void Click(CPngBtn* b) {
    SendMouse(b, QEvent::MouseButtonPress, {5, 5});
    SendMouse(b, QEvent::MouseButtonRelease, {5, 5});
    Pump();
  }
  MouseLedRecord& Rec(int e) { return Mode().led[static_cast<std::size_t>(e)]; }
};

std::vector<std::int32_t> ComboValues(const CComboBtn& c) {
  std::vector<std::int32_t> v;
  // Lists the values of the combo's active list, in their order.
  for (const ComboItem& i : c.Items(c.ActiveList())) v.push_back(i.value);
  return v;
}

TEST(StandardLightPage, OffersEnabledSlotsUpToTheFirstGapUnlessEffectNumSays) {
  struct Case {
    const char* name;
    int effect_num;
    std::uint32_t mask;
    std::vector<std::int32_t> offered;
  };
  // Slot 4 switched off ends the list at 0 to 3, even though slot 5 is on; EffectNum 6 offers all
  // six; LedMask 0x2 drops value 1, which is bit 1.
  const Case cases[] = {
      {"slot 4 off, slot 5 on", 0, 0, {0, 1, 2, 3}},
      {"EffectNum 6", 6, 0, {0, 1, 2, 3, 4, 5}},
      {"LedMask 0x2", 0, 0x2, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdRig r(StandardSlots([&](MouseDescription& ms) {
      ms.ledSlots[4].w[0] = 0;
      ms.EffectNum = c.effect_num;
      ms.LedMask = c.mask;
    }));
    EXPECT_EQ(ComboValues(*r.page->EffectCombo()), c.offered);
  }
}

TEST(StandardLightPage, AMaskedEffectStillLoadsWithItsControls) {
  StdRig r(StandardSlots([](MouseDescription& ms) { ms.LedMask = 0x2; }));
  // Mask 0x3 selects colours 0 and 1; slot 1 has seven colours, so swatches 0 to 6 are shown.
  r.Load(1, 0x3);
  EXPECT_EQ(r.page->SelectedEffect(), 1);
  EXPECT_TRUE(r.page->SpeedSlider()->isVisibleTo(r.page.get()));
  EXPECT_EQ(r.page->SpeedSlider()->GetValue(), 2);
  EXPECT_EQ(r.page->BrightnessSlider()->GetValue(), 3);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r.page->Swatch(i)->isVisibleTo(r.page.get()), i < 7) << i;
    EXPECT_EQ(r.page->Swatch(i)->bSelected, i < 2) << i;
  }
}

TEST(StandardLightPage, TheLastSelectedColourStaysAndEveryColourKeepsItsPlace) {
  StdRig r;
  r.Load(1, 0x1);
  const ProfileRecord before = r.Pro();
  // Releasing the only selected colour is refused, and memcmp shows the profile untouched.
  r.Release(r.page->Swatch(0));  // the only selected one
  EXPECT_TRUE(r.page->Swatch(0)->bSelected);
  EXPECT_EQ(std::memcmp(&before, &r.Pro(), sizeof before), 0);
  r.Release(r.page->Swatch(2));
  // 0x1 | 0x4 = 0x5: swatch 2 is added without any colour moving.
  EXPECT_EQ(r.Rec(1).dwColorMask.get(), 0x5u);
  EXPECT_EQ(r.Rec(1).clr[1].get(), 0x020202u) << "an unselected colour keeps its place";
  EXPECT_EQ(r.Rec(1).clr[2].get(), 0x030303u);
  r.Release(r.page->Swatch(0));  // two selected: this one may go
  // With two selected, swatch 0 may go: 0x5 becomes 0x4.
  EXPECT_EQ(r.Rec(1).dwColorMask.get(), 0x4u);
  // Choosing a colour in the picker also selects the swatch.
  test::ModalAnswer pick([](QDialog& d) {
    auto& panel = dynamic_cast<CColorPanelDlg&>(d);
    panel.Field(0)->setText("9");
    panel.Field(1)->setText("8");
    panel.Field(2)->setText("7");
    panel.OnOk();
  });
  // On this page a double click opens the picker.
  SendMouse(r.page->Swatch(5), QEvent::MouseButtonDblClick, {5, 5});
  Pump();
  ASSERT_TRUE(pick.opened);
  EXPECT_EQ(r.Rec(1).clr[5].get(), Rgb(9, 8, 7));
  // Bit 5 (0x20) is now set in the mask, along with the new colour.
  EXPECT_EQ(r.Rec(1).dwColorMask.get() & 0x20u, 0x20u);
}

TEST(StandardLightPage, DirectionUpIsStoredAs3AndDownAs4) {
  StdRig r;
  r.Load(2, 0x1);
  r.Click(r.page->UpButton());
  // Up stores 3 and Down stores 4, and only one of the two buttons is checked at a time.
  EXPECT_EQ(r.Rec(2).nDirection.get(), 3);
  EXPECT_TRUE(r.page->UpButton()->IsChecked());
  EXPECT_FALSE(r.page->DownButton()->IsChecked());
  r.Click(r.page->DownButton());
  EXPECT_EQ(r.Rec(2).nDirection.get(), 4);
  EXPECT_FALSE(r.page->UpButton()->IsChecked());
  r.Click(r.page->OptionBox());
  EXPECT_EQ(r.Rec(2).bOption.get(), 1);
}

TEST(StandardLightPage, AStoredEffectItDoesNotOfferIsNeitherShownNorOverwritten) {
  StdRig r;
  // Effect 12 is not among the offered slots.
  r.Mode().nLedEffect = 12;
  r.page->LoadFromProfile();
  EXPECT_EQ(r.page->SelectedEffect(), -1);
  const ProfileRecord before = r.Pro();
  SendUiMessage(r.page.get(), msg::kSliderValue, 2, CLedDlg::kSpeedId);
  r.page->SaveToProfile();
  // Neither a slider message nor SaveToProfile changes the profile while no offered effect is
  // selected.
  EXPECT_EQ(std::memcmp(&before, &r.Pro(), sizeof before), 0);
}

TEST(StandardLightPage, PickingAnEffectStoresItAndApplyNowReachesTheMouse) {
  StdRig r([](GlobalSettings& g, DeviceDescriptions& d) {
    StandardSlots()(g, d);
    g.nApplyNow = 1;
  });
  r.Load(0, 0x1);
  // The write count is taken before the choice so the test can see that the choice adds a write.
  const int writes = r.rig.mouse->State().general_writes[0];
  SendUiMessage(r.page->EffectCombo(), msg::kMenuChoice, 2, 0);
  Pump();
  EXPECT_EQ(r.Mode().nLedEffect.get(), 2);
  EXPECT_EQ(r.page->SelectedEffect(), 2);
  ASSERT_FALSE(r.apply.results.empty());
  EXPECT_EQ(r.apply.requests.back(), (std::pair{DeviceRole::kMouse, kApplyGeneral}));
  EXPECT_EQ(r.apply.results.back(), 1);
  EXPECT_GT(r.rig.mouse->State().general_writes[0], writes);
}

TEST(StandardLightPage, PreviewInputFollowsTheSlotsKind) {
  StdRig r([](GlobalSettings& g, DeviceDescriptions& d) {
    StandardSlots()(g, d);
    d.Ms.ShowEffect = 1;
  });
  r.Load(2, 0x6);  // wave, preview kind 5, speed 2, brightness 3, colours 1 and 2
  ASSERT_FALSE(r.previews.empty());
  MousePreviewInput in = r.previews.back();
  EXPECT_EQ(in.kind, 5);
  // Stored speed 2 and brightness 3 reach the preview as 10 and 8.
  EXPECT_EQ(in.speed, 10);
  EXPECT_EQ(in.brightness, 8);
  // Mask 0x6 is bits 1 and 2, so the colours sent are clr[1] = 0x020202 and clr[2] = 0x030303.
  EXPECT_EQ(in.colours, (std::vector<PreviewColour>{0x020202, 0x030303}));
  r.Click(r.page->DownButton());
  EXPECT_EQ(r.previews.back().speed, 20) << "down doubles the step";
  EXPECT_EQ(r.previews.back().direction, 2);
  // Kind 9 shows nothing on this page.
  SendUiMessage(r.page->EffectCombo(), msg::kMenuChoice, 3, 0);
  Pump();
  EXPECT_EQ(r.previews.back().kind, 0);
}

TEST(TwoLightPage, EachLightShowsItsOwnEffect) {
  MousePages m([](GlobalSettings& g, DeviceDescriptions& d) {
    g.nMsFw = 0x300;
    d.Ms.ledSlots = BuiltInMouseLedSlots(LedVariant::C, 0, 0);
  });
  // The low half holds light 0's effect (1) and the high half holds light 1's effect (3).
  m.Mode().nLedEffect = 0x00030001;
  m.Mode().led[1].dwColorMask = 0x1;
  CLedMsDlg_2Light page(m.services, nullptr, {743, 41});
  page.LoadFromProfile();
  EXPECT_EQ(page.Effect(0), 1);
  EXPECT_EQ(page.Effect(1), 3);
  EXPECT_EQ(page.EffectCombo(0)->SelectedValue(), 1);
  EXPECT_EQ(page.EffectCombo(1)->SelectedValue(), 3);
  // Light 2 takes effect 1 (seven colours): its colour 2 selected as well.
  SendUiMessage(page.EffectCombo(1), msg::kMenuChoice, 1, 0);
  Pump();
  // Choosing effect 1 for light 1 changes only the high half: 0x00030001 becomes 0x00010001.
  EXPECT_EQ(m.Mode().nLedEffect.get(), 0x00010001);
  // Swatch 2 of light 1 is released, which sets bit 2 (0x4) in record 1's mask.
  SendMouse(page.Swatch(1, 2), QEvent::MouseButtonRelease, {5, 5});
  Pump();
  EXPECT_TRUE(m.Mode().led[1].dwColorMask.get() & 0x4u);
  EXPECT_EQ(m.Mode().led[1].dwColorMask.get() & 0x80u, 0x80u) << "0xFF with the unused bits cleared";
}

TEST(SingleLightPage, SubOptionShowsItsValuesAndIsPacked) {
  // Firmware 0x100 with the built-in description drives the single-light page.
  MousePages m([](GlobalSettings& g, DeviceDescriptions&) { g.nMsFw = 0x100; });
  CLedMsDlg_VeskSig page(m.services, nullptr, {743, 41});
  m.Mode().nLedEffect = 2;
  m.Mode().led[2].dwOptions = 1;
  page.LoadFromProfile();
  ASSERT_EQ(page.SelectedEffect(), 2);
  EXPECT_TRUE(page.Slider(CLedDlg::kSpeedId)->isVisibleTo(&page));
  EXPECT_FALSE(page.Slider(CLedDlg::kPeriodId)->isVisibleTo(&page));
  EXPECT_TRUE(page.SubCombo()->isVisibleTo(&page));
  // With effect 2 the speed slider is shown, the period slider is hidden, and the sub-option list
  // offers 1 to 3.
  EXPECT_EQ(ComboValues(*page.SubCombo()), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_FALSE(page.Slider(CLedDlg::kValue1Id)->isVisibleTo(&page));
  SendUiMessage(page.SubCombo(), msg::kMenuChoice, 3, 0);
  Pump();
  EXPECT_TRUE(page.Slider(CLedDlg::kValue1Id)->isVisibleTo(&page));
  EXPECT_TRUE(page.Slider(CLedDlg::kValue2Id)->isVisibleTo(&page));
  // Sub-option 3 shows both value sliders and packs into the low byte, next to 4 at bits 8 and 3
  // at bits 16: 0x030403.
  EXPECT_EQ(m.Mode().led[2].dwOptions.get(), 3u | 4u << 8 | 3u << 16);
  // Effect 4 runs on the period slider, and its sub-option list lacks 1.
  SendUiMessage(page.EffectCombo(), msg::kMenuChoice, 4, 0);
  Pump();
  EXPECT_TRUE(page.Slider(CLedDlg::kPeriodId)->isVisibleTo(&page));
  EXPECT_FALSE(page.Slider(CLedDlg::kSpeedId)->isVisibleTo(&page));
  // Effect 4 swaps speed for period, and its sub-option list offers only 2 and 3.
  EXPECT_EQ(ComboValues(*page.SubCombo()), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(m.Mode().nLedEffect.get(), 4);
}

}  // namespace
}  // namespace nimbrel
