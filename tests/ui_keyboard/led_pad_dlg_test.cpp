// The pad lighting page driven through its widgets: the controls per
// effect, the swatch rule, what is stored and what reaches the virtual pad.
#include <gtest/gtest.h>

#include "led_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/keyboard/led_pad_dlg.h"
#include "ui/keyboard/pad_mark_dlg.h"
#include "ui/mouse/color_btn_dlg.h"

namespace nimbrel {
namespace {

using test::Pump;

// PadPage builds the pad picture from the pad description and the pad page at x 600, links them
// and loads the current profile.
struct PadPage : test::LedPages {
  PadPage() {
    window.resize(1000, 700);
    picture = new CPadMarkDlg(services.skin, &window);
    picture->BuildPicture(desc.Pad);
    page = new CLedPadDlg_Std(services, &window);
    page->move(600, 0);
    page->SetPicture(picture);
    page->LoadFromProfile();
  }
  // The effect number goes straight into the menu-choice message, and the pump lets the page react
  // before the checks.
  void Choose(int effect) {
    SendUiMessage(page->EffectCombo(), msg::kMenuChoice, static_cast<std::uintptr_t>(effect), 0);
    Pump();
  }
  // Press and release at (5, 5), inside the swatch, make one click that toggles its selection.
  void ClickSwatch(int i) {
    CColorBtnDlg* s = page->Swatch(i);
    test::SendMouse(s, QEvent::MouseButtonPress, {5, 5});
    test::SendMouse(s, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    Pump();
  }
  // Counts how many of the seven swatches are selected.
  int Selected() const {
    int n = 0;
    for (int i = 0; i < 7; ++i) n += page->Swatch(i)->bSelected ? 1 : 0;
    return n;
  }
  test::RecordingOwner window;
  CPadMarkDlg* picture;
  CLedPadDlg_Std* page;
};

// Effect 3 selects all seven default colours. Mask 0x7F is the seven low bits, one per swatch.
// Speed shows its value 2 and brightness is hidden.
TEST(LedPadPage, Effect3ShowsSevenSelectedDefaultColours) {
  PadPage f;
  f.Choose(3);
  EXPECT_EQ(f.PadSec().nPadLedEffect().get(), 3);
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(f.page->Swatch(i)->isVisibleTo(f.page));
    EXPECT_TRUE(f.page->Swatch(i)->bSelected);
    EXPECT_EQ(f.page->Swatch(i)->clrValue, kPadDefaultColours[i]);
    EXPECT_EQ(f.PadSec().effect[3].clr[static_cast<std::size_t>(i)].get(), kPadDefaultColours[i]);
  }
  EXPECT_EQ(f.PadSec().effect[3].dwColorMask.get(), 0x7Fu);
  EXPECT_TRUE(f.page->SpeedSlider()->isVisibleTo(f.page));
  EXPECT_FALSE(f.page->BrightnessSlider()->isVisibleTo(f.page));
  EXPECT_EQ(f.page->SpeedSlider()->GetValue(), 2);
}

TEST(LedPadPage, ControlsByEffect) {
  PadPage f;
  struct Case {
    int effect;
    bool speed, brightness, direction;
    int colours;
  };
  // Each case lists, for one effect, which of speed, brightness and direction are shown and how
  // many colour swatches appear.
  for (const Case& c : {Case{0, true, true, true, 0}, Case{1, false, true, false, 1}, Case{2, true, true, true, 0},
                        Case{5, true, false, false, 0}, Case{7, true, true, false, 0}, Case{10, false, false, false, 0}}) {
    f.Choose(c.effect);
    EXPECT_EQ(f.page->SpeedSlider()->isVisibleTo(f.page), c.speed) << c.effect;
    EXPECT_EQ(f.page->BrightnessSlider()->isVisibleTo(f.page), c.brightness) << c.effect;
    EXPECT_EQ(f.page->DirectionButton(0)->isVisibleTo(f.page), c.direction) << c.effect;
    int shown = 0;
    for (int i = 0; i < 7; ++i) shown += f.page->Swatch(i)->isVisibleTo(f.page) ? 1 : 0;
    EXPECT_EQ(shown, c.colours) << c.effect;
  }
}

TEST(LedPadPage, TheLastSelectedColourStaysSelected) {
  PadPage f;
  f.Choose(3);
  // Deselecting swatches 0..5 leaves only swatch 6, so the mask is 0x40, bit 6 alone.
  for (int i = 0; i < 6; ++i) f.ClickSwatch(i);
  EXPECT_EQ(f.Selected(), 1);
  EXPECT_EQ(f.PadSec().effect[3].dwColorMask.get(), 0x40u);
  f.ClickSwatch(6);  // refused: the last one
  EXPECT_TRUE(f.page->Swatch(6)->bSelected);
  EXPECT_EQ(f.PadSec().effect[3].dwColorMask.get(), 0x40u);
  f.ClickSwatch(2);  // selecting is always allowed
  // Selecting swatch 2 adds bit 2: 0x40 | 0x04 = 0x44.
  EXPECT_EQ(f.PadSec().effect[3].dwColorMask.get(), 0x44u);
  // The preview plays the selected colours.
  EXPECT_EQ(f.page->PreviewSettings().colours, (std::vector<Colour>{kPadDefaultColours[2], kPadDefaultColours[6]}));
}

TEST(LedPadPage, ChangesReachThePadAndJoinARunningApply) {
  PadPage f;
  const int writes = f.pad->State().general_writes;
  f.Choose(0);
  EXPECT_GT(f.pad->State().general_writes, writes);
  f.apply.requests.clear();
  // pad_busy makes IsApplying report the pad as busy while the brightness is changed.
  f.apply.pad_busy = true;
  f.page->BrightnessSlider()->SetPos(0x70, true);
  Pump();
  EXPECT_EQ(f.PadSec().effect[0].nBrightness.get(), 0x70);
  // Even with the pad busy, exactly one kApplyGeneral request is made, and the brightness is
  // stored.
  ASSERT_EQ(f.apply.requests.size(), 1u);  // asked for: the apply thread runs it after the one running
  EXPECT_EQ(f.apply.requests[0], std::make_pair(DeviceRole::kPad, kApplyGeneral));
}

TEST(LedPadPage, LoadShowsTheStoredRecordAndDirection) {
  PadPage f;
  PadEffectRecord& r = f.PadSec().effect[2];
  f.PadSec().nPadLedEffect() = 2;
  r.nSpeed = 3;
  r.nBrightness = 0x50;
  r.nDirection = 5;
  f.page->LoadFromProfile();
  EXPECT_EQ(f.page->Effect(), 2);
  EXPECT_EQ(f.page->SpeedSlider()->GetValue(), 3);
  EXPECT_EQ(f.page->BrightnessSlider()->GetValue(), 0x50);
  // A stored direction of 5 checks button 1, not button 0. kClockwise then stores 6.
  EXPECT_FALSE(f.page->DirectionButton(0)->IsChecked());
  EXPECT_TRUE(f.page->DirectionButton(1)->IsChecked());
  SendUiMessage(f.page, msg::kCommand, CLedPadDlg_Std::kClockwise, 0);
  EXPECT_EQ(r.nDirection.get(), 6);
  f.PadSec().nPadLedEffect() = 12;  // outside 0..10: nothing happens
  f.page->LoadFromProfile();
  EXPECT_EQ(f.page->Effect(), 2);
}

}  // namespace
}  // namespace nimbrel
