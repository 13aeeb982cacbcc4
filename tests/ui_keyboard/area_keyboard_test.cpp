// The keyboard area as the main window builds it: its pages in their
// slots, the messages it takes from the window, the frozen previews, and
// every tour state it registers rendering a picture.
#include <gtest/gtest.h>

#include "led_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/keyboard/kb_picture_page.h"
#include "ui/keyboard/led_kb_dlg.h"
#include "ui/keyboard/pad_page_dlg.h"
#include "ui/main/areas.h"
#include "ui/tour/tour.h"

namespace nimbrel {
namespace {

// AreaRig adds a 1010 × 670 window, a solid background and fixed slot rectangles to the LED page
// rig. All of them are wired into the AreaContext that MakeKeyboardArea reads.
struct AreaRig : test::LedPages {
  AreaRig() {
    window.resize(1010, 670);
    background = test::Solid(1010, 670, QColor(30, 30, 34));
    ctx.services = &services;
    ctx.window = &window;
    // The lambda captures this and returns a reference to the member, so the rig must outlive any
    // area made from ctx.
    ctx.background = [this]() -> const QImage& { return background; };
    ctx.slot_rect = [](PageSlot slot) {
      switch (slot) {
        case PageSlot::kKeyboardPicture: return QRect(280, 180, 674, 185);
        case PageSlot::kKeyboardPage: return QRect(280, 375, 674, 240);
        case PageSlot::kPadPage: return QRect(360, 100, 510, 560);
        // Every other slot gets the same left-hand rectangle.
        default: return QRect(30, 40, 240, 290);
      }
    };
  }
  test::RecordingOwner window;
  QImage background;
  AreaContext ctx;
};

TEST(KeyboardArea, PagesTakeTheirSlots) {
  AreaRig r;
  auto area = MakeKeyboardArea(r.ctx);
  ASSERT_TRUE(area);
  ASSERT_TRUE(area->Page(PageSlot::kKeyboardPicture));
  ASSERT_TRUE(area->Page(PageSlot::kKeyboardPage));
  ASSERT_TRUE(area->Page(PageSlot::kPadPage));
  // The picture page takes its slot's exact size, while the lighting and pad pages need only fit
  // within its height.
  EXPECT_EQ(area->Page(PageSlot::kKeyboardPicture)->size(), QSize(674, 185));
  EXPECT_LE(area->Page(PageSlot::kKeyboardPage)->height(), 240);
  EXPECT_LE(area->Page(PageSlot::kPadPage)->height(), 560);
  // With both nKbFw and nPadFw at zero, no area is made.
  r.gVar.nKbFw = 0;
  r.gVar.nPadFw = 0;
  EXPECT_FALSE(MakeKeyboardArea(r.ctx));
}

TEST(KeyboardArea, KeyClicksGoToTheLightingPageInColourModeOnly) {
  AreaRig r;
  auto area = MakeKeyboardArea(r.ctx);
  auto* lighting = static_cast<CLedKbDlg_TarnStd*>(area->Page(PageSlot::kKeyboardPage));
  auto* picture = static_cast<CKbPicturePage*>(area->Page(PageSlot::kKeyboardPicture))->Picture();
  lighting->LoadFromProfile();
  // Choosing the last entry of the effect list is what puts the lighting page into custom mode, as
  // the next check requires.
  SendUiMessage(lighting->EffectCombo(), msg::kMenuChoice, static_cast<std::uintptr_t>(lighting->EffectCombo()->Items(0).back().value), 0);
  test::Pump();
  ASSERT_TRUE(lighting->IsCustom());
  // The cell is found by key id 0x41. The colour it edits is that key's nMatrixInx entry in the
  // page's current group.
  const int cell = picture->FindKeyCell(0x41);
  const int m = r.desc.Kb.g_defKEY[static_cast<std::size_t>(cell)].nMatrixInx.get();
  const std::uint32_t before = r.Kb().groupColour[static_cast<std::size_t>(lighting->Group())][static_cast<std::size_t>(m)].get();
  // In colour mode the area handles the click, and the lighting page changes that group colour.
  EXPECT_TRUE(area->HandleMessage(msg::kKbKeyClicked, static_cast<std::uintptr_t>(cell), 0));
  EXPECT_NE(r.Kb().groupColour[static_cast<std::size_t>(lighting->Group())][static_cast<std::size_t>(m)].get(), before);
  // The other view: edit mode, the click is for the keys area's picker.
  KeyInfo z = r.desc.Kb.g_defKEY[5];
  z.Key1 = 0x5A;
  // Key 5 is stored through the profile editor with another Key1, 0x5A, so the edit view has a
  // changed key to outline while cell 6 stays plain.
  ASSERT_TRUE(r.services.Edit([&](ProfileEditor& ed) { return ed.StoreKeyboardKey(5, z); }).stored());
  // A view message with wParam 0 switches the picture to edit mode and is not reported as handled.
  // In that mode cell colours read 0 and key clicks go unhandled, and wParam 1 switches back.
  EXPECT_FALSE(area->HandleMessage(msg::kKbViewChanged, 0, 0));
  EXPECT_EQ(picture->Mode(), CKBColorDlg::kEditMode);
  EXPECT_EQ(picture->Cell(5).frame, 1);  // a key with another function is outlined
  EXPECT_EQ(picture->Cell(6).frame, 0);
  EXPECT_EQ(picture->Cell(cell).colour, 0u);
  EXPECT_FALSE(area->HandleMessage(msg::kKbKeyClicked, static_cast<std::uintptr_t>(cell), 0));
  area->HandleMessage(msg::kKbViewChanged, 1, 0);
  EXPECT_EQ(picture->Mode(), CKBColorDlg::kColourMode);
}

TEST(KeyboardArea, PopupsFreezeThePreviews) {
  AreaRig r;
  auto area = MakeKeyboardArea(r.ctx);
  auto* picture = static_cast<CKbPicturePage*>(area->Page(PageSlot::kKeyboardPicture))->Picture();
  auto* pad = static_cast<CPadPageDlg*>(area->Page(PageSlot::kPadPage));
  // Raising the modal flag freezes the keyboard picture, and lowering it thaws it.
  area->SetModalFlag(true);
  EXPECT_TRUE(picture->Frozen());
  area->SetModalFlag(false);
  EXPECT_FALSE(picture->Frozen());
  pad->LoadFromProfile();
  // The window is shown so that the pad picture's timer could run, and the modal flag must still
  // stop it.
  r.window.show();
  area->SetModalFlag(true);
  EXPECT_FALSE(pad->Picture()->TimerRunning());
}

TEST(KeyboardArea, EveryTourStateRenders) {
  AreaRig r;
  auto area = MakeKeyboardArea(r.ctx);
  TourRegistry reg;
  AddKeyboardTour(reg);
  // The registry holds four fixed states, one per preview kind and one more.
  EXPECT_EQ(reg.entries().size(), 4u + std::size(kKbPreviewKinds) + 1u);
  for (const auto& e : reg.entries()) {
    TourScene scene;
    scene.services = &r.services;
    scene.window = &r.window;
    scene.area = area.get();
    scene.area_context = r.ctx;
    // Each registered state must build a widget whose grab yields a non-null image.
    TourShot shot = e.make(scene);
    ASSERT_TRUE(shot.widget) << e.window << "-" << e.state;
    const QImage img = shot.widget->grab().toImage();
    EXPECT_FALSE(img.isNull()) << e.window << "-" << e.state;
  }
}

}  // namespace
}  // namespace nimbrel
