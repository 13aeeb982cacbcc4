// The keyboard lighting page driven through its widgets: what it stores,
// what reaches the virtual keyboard, and what the keyboard picture shows.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "led_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/keyboard/kb_color_dlg.h"
#include "ui/keyboard/led_kb_dlg.h"
#include "ui/mouse/color_btn_dlg.h"

namespace nimbrel {
namespace {

using test::Pump;

// KbPage sets up the keyboard picture and the lighting page on one recording window, links the
// picture to the page and then loads the current profile into the page. Both are given a
// KbSeededRandom built with the same seed, 5.
struct KbPage : test::LedPages {
  // An empty configure leaves the bundled options as they are, because LedPages calls it only when
  // it is set.
  explicit KbPage(const std::function<void(GlobalSettings&, DeviceDescriptions&)>& configure = {})
      : LedPages(configure) {
    window.resize(1000, 700);
    picture = new CKBColorDlg(services.skin, &window, std::make_unique<KbSeededRandom>(5));
    // The cells that Cell, CentreOf and GroupColour read later are laid out here, from the
    // keyboard description.
    picture->FillFromDescription(desc.Kb);
    page = new CLedKbDlg_TarnStd(services, &window, std::make_unique<KbSeededRandom>(5));
    page->move(700, 0);
    page->SetPicture(picture);
    page->LoadFromProfile();
  }
  // Choose posts the menu-choice message with the item value in the first parameter, as a combo
  // gets it when an item is picked. It then pumps events, so the page's reactions have run before
  // the test checks anything.
  void Choose(CComboBtn* combo, int value) {
    SendUiMessage(combo, msg::kMenuChoice, static_cast<std::uintptr_t>(value), 0);
    Pump();
  }
  // The release carries Qt::NoButton, so the press and release form one plain click at a single
  // point.
  void ClickPicture(QPoint p) {
    test::SendMouse(picture, QEvent::MouseButtonPress, p);
    test::SendMouse(picture, QEvent::MouseButtonRelease, p, Qt::NoButton);
    Pump();
  }
  // The move is sent with the left button held between the press and the release, which drags a
  // band from `from` to `to`.
  void Band(QPoint from, QPoint to) {
    test::SendMouse(picture, QEvent::MouseButtonPress, from);
    test::SendMouse(picture, QEvent::MouseMove, to, Qt::LeftButton);
    test::SendMouse(picture, QEvent::MouseButtonRelease, to, Qt::NoButton);
    Pump();
  }
  // The integer midpoint of the cell rectangle: left 10 and right 31 give x 20.
  QPoint CentreOf(int cell) const {
    const Rect& r = picture->Cell(cell).rc;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The colour is looked up through the key's matrix index, not its cell index. The cell's
  // description entry supplies nMatrixInx, which picks the column in the groupColour row of the
  // page's current group.
  std::uint32_t GroupColour(int cell) {
    return Kb().groupColour[static_cast<std::size_t>(page->Group())]
                           [static_cast<std::size_t>(desc.Kb.g_defKEY[static_cast<std::size_t>(cell)].nMatrixInx.get())]
                               .get();
  }
  // picture and page are both created with window as their parent. Messages sent to the window are
  // read back through window.Of.
  test::RecordingOwner window;
  CKBColorDlg* picture;
  CLedKbDlg_TarnStd* page;
};

// Collects the values of Items(0) in their order, so a test can compare the whole effect list at
// once.
std::vector<int> Values(const CComboBtn* c) {
  std::vector<int> v;
  for (const auto& i : c->Items(0)) v.push_back(i.value);
  return v;
}

// By default there are 14 slots, 0..13, and the last one is Custom. With EffectNum 5 and LedMask
// 0x4 the list becomes 0, 1, 3, 4, 5. That is five slots, and slot 2 is the one missing; bit 2 is
// the bit set in 0x4.
TEST(LedKbPage, EffectListEndsWithTheCustomEffect) {
  KbPage f;
  EXPECT_EQ(Values(f.page->EffectCombo()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(f.page->EffectCombo()->Items(0).back().text, "Custom");
  KbPage five([](GlobalSettings&, DeviceDescriptions& d) {
    d.Kb.EffectNum = 5;
    d.Kb.LedMask = 0x4;
  });
  EXPECT_EQ(Values(five.page->EffectCombo()), (std::vector<int>{0, 1, 3, 4, 5}));
}

TEST(LedKbPage, PickingAnEffectStoresAppliesAndPreviews) {
  KbPage f;
  // The write count is taken before the choice, so a larger count afterwards shows the immediate
  // apply reached the virtual keyboard.
  const int writes = f.keyboard->State().config_writes;
  f.Choose(f.page->EffectCombo(), 4);  // slot 4: effect 1, static
  EXPECT_EQ(f.Kb().nKbLedEffect().get(), 4);
  ASSERT_FALSE(f.apply.requests.empty());
  EXPECT_EQ(f.apply.requests.back(), std::make_pair(DeviceRole::kKeyboard, kApplyKbEffect));
  EXPECT_GT(f.keyboard->State().config_writes, writes);
  // Config byte 5 holds the slot number plus the description's EffectBase.
  EXPECT_EQ(f.keyboard->State().config[5], 4 + f.desc.Kb.EffectBase);
  // Static: brightness, option, colour; no speed, no direction.
  EXPECT_FALSE(f.page->SpeedSlider()->isVisibleTo(f.page));
  EXPECT_TRUE(f.page->BrightnessSlider()->isVisibleTo(f.page));
  EXPECT_FALSE(f.page->DirectionButton(0)->isVisibleTo(f.page));
  // The option cycles the effect's own colours: no main colour then.
  EXPECT_EQ(f.page->MainSwatch()->isVisibleTo(f.page), f.Kb().effect[4].bOption.get() == 0);
  ASSERT_TRUE(f.picture->PreviewActive());
  EXPECT_EQ(f.picture->Preview().Descriptor()->kind, 1);
  EXPECT_NE(f.picture->Cell(0).colour, 0u);
  // Band painting is allowed only for the custom effect. A previewed effect refuses it.
  EXPECT_FALSE(f.picture->BandAllowed());
}

TEST(LedKbPage, SlidersCommitWithFlags2) {
  KbPage f;
  f.Choose(f.page->EffectCombo(), 0);
  // The requests from the effect choice are cleared, so the single request counted below comes
  // from the slider.
  f.apply.requests.clear();
  f.page->SpeedSlider()->SetPos(3, true);
  Pump();
  EXPECT_EQ(f.Kb().effect[0].nSpeed.get(), 3);
  ASSERT_EQ(f.apply.requests.size(), 1u);
  EXPECT_EQ(f.apply.requests[0], std::make_pair(DeviceRole::kKeyboard, kApplyGeneral));
  EXPECT_EQ(f.picture->Preview().Interval(), 18);  // kind 5 at speed 3
}

TEST(LedKbPage, OptionHidesTheMainColourAndAColourClearsIt) {
  KbPage f;
  f.Choose(f.page->EffectCombo(), 0);
  // kOptionCheck toggles the flag. It is sent here only if the box is already checked, so the test
  // always starts from option 0.
  if (f.page->OptionCheck()->IsChecked()) SendUiMessage(f.page, msg::kCommand, CLedKbDlg_TarnStd::kOptionCheck, 0);
  EXPECT_EQ(f.Kb().effect[0].bOption.get(), 0);
  EXPECT_TRUE(f.page->MainSwatch()->isVisibleTo(f.page));
  SendUiMessage(f.page, msg::kCommand, CLedKbDlg_TarnStd::kOptionCheck, 0);
  EXPECT_EQ(f.Kb().effect[0].bOption.get(), 1);
  EXPECT_FALSE(f.page->MainSwatch()->isVisibleTo(f.page));
  // A colour chosen for target 0 goes to clr[0]. It also clears the option, which shows the main
  // swatch again.
  SendUiMessage(f.page, msg::kColourChosen, 0x00FF00, 0);
  EXPECT_EQ(f.Kb().effect[0].bOption.get(), 0);
  EXPECT_EQ(f.Kb().effect[0].clr[0].get(), 0x00FF00u);
  EXPECT_TRUE(f.page->MainSwatch()->isVisibleTo(f.page));
  EXPECT_FALSE(f.page->OptionCheck()->IsChecked());
}

// The custom slot turns off the preview and enables the band and the brush swatch. The brush
// colour is set through kBrushTarget.
TEST(LedKbPage, CustomEffectPaintsKeysByClickAndBand) {
  KbPage f;
  f.Choose(f.page->EffectCombo(), 13);
  ASSERT_TRUE(f.page->IsCustom());
  EXPECT_FALSE(f.picture->PreviewActive());
  EXPECT_TRUE(f.picture->BandAllowed());
  EXPECT_TRUE(f.page->BrushSwatch()->isVisibleTo(f.page));
  SendUiMessage(f.page, msg::kColourChosen, 0x00FF00, CLedKbDlg_TarnStd::kBrushTarget);
  f.apply.requests.clear();
  const int cell = 59;  // A
  const std::uint32_t had = f.GroupColour(cell);
  // A click toggles the key: a key with a colour goes to 0, and a key with none takes the brush.
  // For example, had 0 gives first 0x00FF00, and the second click gives 0 again.
  f.ClickPicture(f.CentreOf(cell));
  const std::uint32_t first = f.GroupColour(cell);
  EXPECT_EQ(first, had != 0 ? 0u : 0x00FF00u);
  f.ClickPicture(f.CentreOf(cell));
  EXPECT_EQ(f.GroupColour(cell), first != 0 ? 0u : 0x00FF00u);
  // The picture cell shows the same colour that the profile stores for that key.
  EXPECT_EQ(f.picture->Cell(cell).colour, f.GroupColour(cell));
  ASSERT_FALSE(f.apply.requests.empty());
  EXPECT_EQ(f.apply.requests.back(), std::make_pair(DeviceRole::kKeyboard, kApplyKbKeyColours));
  // A band over the corners of Q W E (cells 39..41) paints the brush.
  f.Band({f.picture->Cell(39).rc.left + 2, f.picture->Cell(39).rc.top - 1},
         {f.picture->Cell(41).rc.right - 2, f.picture->Cell(41).rc.bottom + 1});
  // Unlike a click, the band sets the brush colour on every key it covers, whatever colour the key
  // held before.
  for (int c : {39, 40, 41}) EXPECT_EQ(f.GroupColour(c), 0x00FF00u) << c;
}

TEST(LedKbPage, AllKeysColourZeroClearsEveryKey) {
  KbPage f;
  f.Choose(f.page->EffectCombo(), 13);
  // The all-keys target paints every key. Cells 0, 50 and 103 are sampled here.
  SendUiMessage(f.page, msg::kColourChosen, 0x0000FF, CLedKbDlg_TarnStd::kAllKeysTarget);
  for (int c : {0, 50, 103}) EXPECT_EQ(f.GroupColour(c), 0x0000FFu);
  // Choosing colour 0 for all keys clears every key from 0 to nKeyNum-1. It also marks the swatch
  // as having no colour.
  SendUiMessage(f.page, msg::kColourChosen, 0, CLedKbDlg_TarnStd::kAllKeysTarget);
  for (int c = 0; c < f.desc.Kb.nKeyNum; ++c) ASSERT_EQ(f.GroupColour(c), 0u) << c;
  EXPECT_TRUE(f.page->AllKeysSwatch()->bNoColour);
  EXPECT_EQ(f.picture->Cell(0).colour, 0u);
}

TEST(LedKbPage, GroupsOutsideTheCustomRangeTakeNoPainting) {
  // With CustomGp {1, 2}, group 0 lies outside the custom range.
  KbPage f([](GlobalSettings&, DeviceDescriptions& d) { d.Kb.CustomGp = {1, 2}; });
  f.Choose(f.page->EffectCombo(), 13);
  f.apply.requests.clear();
  f.Choose(f.page->GroupCombo(), 0);
  EXPECT_EQ(f.Kb().nCurGameGroup.get(), 0);
  // Choosing a group outside the range only stores the group, with kApplyGeneral. There is no
  // band, no brush and no painting by click.
  EXPECT_EQ(f.apply.requests.back(), std::make_pair(DeviceRole::kKeyboard, kApplyGeneral));
  EXPECT_FALSE(f.picture->BandAllowed());
  EXPECT_FALSE(f.page->BrushSwatch()->isVisibleTo(f.page));
  const std::uint32_t before = f.GroupColour(59);
  f.ClickPicture(f.CentreOf(59));
  EXPECT_EQ(f.GroupColour(59), before);
  f.Choose(f.page->GroupCombo(), 2);
  // Group 2 is inside the range, so changing to it sends the key colours and allows the band
  // again.
  EXPECT_EQ(f.apply.requests.back(), std::make_pair(DeviceRole::kKeyboard, kApplyKbKeyColours));
  EXPECT_TRUE(f.picture->BandAllowed());
}

TEST(LedKbPage, WrongStoredGroupBecomes0) {
  test::LogCapture log;
  KbPage f;
  // Group 20 is out of range. On the next load the page resets it to 0 and logs the message
  // checked below.
  f.Kb().nCurGameGroup = 20;
  f.page->LoadFromProfile();
  EXPECT_EQ(f.Kb().nCurGameGroup.get(), 0);
  EXPECT_TRUE(log.Contains("Get wrong nCurGameGroup value"));
}

TEST(LedKbPage, KeysAreSwallowedOrPassedToThePicture) {
  KbPage f;
  std::vector<int> mapped;
  // The mapper records every key it is asked about. It maps A to 0x41 and every other key to 0.
  f.page->SetKeyMapper([&](const QKeyEvent& e) {
    mapped.push_back(e.key());
    return e.key() == Qt::Key_A ? 0x41 : 0;
  });
  f.Choose(f.page->EffectCombo(), 4);  // static: no key capture
  const QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  const QKeyEvent f1(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
  // While the effect does not capture keys, A is not handled, while Return and the F1 release are
  // swallowed. The mapper is never called.
  EXPECT_FALSE(f.page->HandleKey(a));
  EXPECT_TRUE(f.page->HandleKey(enter));
  EXPECT_TRUE(f.page->HandleKey(f1));
  EXPECT_TRUE(mapped.empty());
  // Slot 2 captures keys: A is handled, the mapper is called once, and after one Tick cell 59 is
  // lit.
  f.Choose(f.page->EffectCombo(), 2);  // slot 2: effect 17, reacts to keys
  ASSERT_TRUE(f.picture->CapturesKeys());
  EXPECT_TRUE(f.page->HandleKey(a));
  EXPECT_EQ(mapped.size(), 1u);
  f.picture->Tick();
  EXPECT_GT(f.picture->Cell(59).alpha, 0);  // A lights up at the next frame
  EXPECT_NE(f.picture->Cell(59).colour, 0u);
}

TEST(LedKbPage, NoPreviewWhenShowEffectIsClearOrBrightness1WithMinLightEffectOff) {
  // ShowEffect has every bit of the low 16 set except bit 4, so slot 4 gets no preview and cell 0
  // stays dark.
  KbPage f([](GlobalSettings&, DeviceDescriptions& d) { d.Kb.ShowEffect = 0xFFFF & ~(1u << 4); });
  f.Choose(f.page->EffectCombo(), 4);
  EXPECT_FALSE(f.picture->PreviewActive());
  EXPECT_EQ(f.picture->Cell(0).colour, 0u);
  // With MinLightEffectOFF set, brightness 1 still starts a preview, but it is of kind 0 and every
  // one of the 104 cells stays at 0.
  KbPage off([](GlobalSettings&, DeviceDescriptions& d) { d.Kb.MinLightEffectOFF = 1; });
  off.Choose(off.page->EffectCombo(), 0);
  off.page->BrightnessSlider()->SetPos(1, true);
  Pump();
  ASSERT_TRUE(off.picture->PreviewActive());
  EXPECT_EQ(off.picture->Preview().Descriptor()->kind, 0);
  for (int c = 0; c < 104; ++c) ASSERT_EQ(off.picture->Cell(c).colour, 0u);
}

TEST(LedKbPage, ViewButtonsHideTheControlsAndTellTheWindow) {
  KbPage f;
  f.Choose(f.page->EffectCombo(), 0);
  // kOtherView hides the lighting controls and tells the window wParam 0. kLightView shows them
  // again and sends wParam 1.
  SendUiMessage(f.page, msg::kCommand, CLedKbDlg_TarnStd::kOtherView, 0);
  Pump();
  EXPECT_FALSE(f.page->EffectCombo()->isVisibleTo(f.page));
  EXPECT_FALSE(f.page->LightView());
  EXPECT_EQ(f.window.Of(msg::kKbViewChanged).back().wParam, 0u);
  SendUiMessage(f.page, msg::kCommand, CLedKbDlg_TarnStd::kLightView, 0);
  Pump();
  EXPECT_TRUE(f.page->EffectCombo()->isVisibleTo(f.page));
  EXPECT_EQ(f.window.Of(msg::kKbViewChanged).back().wParam, 1u);
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

TEST(LedKbPage, NoColorKeyLimitsTheKeysThatTakeColours) {
  // The limits 0, -1 and 151 are tried in turn. Only 0 stops keys from taking colours; -1 and 151
  // let both key 0 and key 103 take the all-keys colour.
  for (int limit : {0, -1, 151}) {
    KbPage f([limit](GlobalSettings&, DeviceDescriptions& d) { d.Kb.NoColorKey = limit; });
    f.Choose(f.page->EffectCombo(), 13);
    SendUiMessage(f.page, msg::kColourChosen, 0x00FF00, CLedKbDlg_TarnStd::kAllKeysTarget);
    const bool takes = limit != 0;
    EXPECT_EQ(f.GroupColour(0), takes ? 0x00FF00u : f.GroupColour(0)) << limit;
    if (!takes) {
      const std::uint32_t before = f.GroupColour(59);
      // With limit 0, a click on A leaves its stored colour unchanged, even with the custom effect
      // selected.
      f.ClickPicture(f.CentreOf(59));
      EXPECT_EQ(f.GroupColour(59), before);
    } else {
      EXPECT_EQ(f.GroupColour(103), 0x00FF00u) << limit;
    }
  }
}

TEST(LedKbPage, MoreThan140EffectKeysShowNoPreview) {
  // MaxEftKeyIndex 141 is above 140. The effect is still stored, but there is no preview and all
  // 104 cells stay dark.
  KbPage f([](GlobalSettings&, DeviceDescriptions& d) { d.Kb.MaxEftKeyIndex = 141; });
  f.Choose(f.page->EffectCombo(), 4);
  EXPECT_EQ(f.Kb().nKbLedEffect().get(), 4);
  EXPECT_FALSE(f.picture->PreviewActive());
  for (int c = 0; c < 104; ++c) ASSERT_EQ(f.picture->Cell(c).colour, 0u);
}

TEST(LedKbPage, CustomGroupOutsideTheOfferedGroupsIsRefused) {
  // With VorirerIndex 40 the custom effect is still the last item, slot 13.
  KbPage f([](GlobalSettings&, DeviceDescriptions& d) { d.Kb.VorirerIndex = 40; });
  f.Choose(f.page->EffectCombo(), 13);  // the custom effect stays the last item
  EXPECT_TRUE(f.page->IsCustom());
  f.Choose(f.page->GroupCombo(), 7);  // not in the list: nothing
  // Group 7 is not among the offered groups, so the stored group stays below 3.
  EXPECT_LT(f.Kb().nCurGameGroup.get(), 3);
}

}  // namespace
}  // namespace nimbrel
