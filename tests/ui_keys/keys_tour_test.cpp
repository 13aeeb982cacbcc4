// The keys area in a stand-in window: its page takes its slot, the editors
// and the picker open and close through the area, and every tour state of
// the area yields a picture.
#include <gtest/gtest.h>

#include "keys_world.h"
#include "ui/controls/skin_menu.h"
#include "ui/keys/key_ms_dlg.h"
#include "ui/main/areas.h"
#include "ui/mouse/key_mark_dlg.h"
#include "ui/tour/tour.h"

namespace nimbrel {
namespace {

// The fixture joins gtest to the keys world and fills the context every test passes to
// MakeKeysArea: a 1010 by 670 window, the skin's background image, and one fixed rectangle for
// every page slot.
struct AreaTest : ::testing::Test, test::KeysWorld {
  QWidget window;
  QImage background;
  AreaContext ctx;
  AreaTest() {
    window.resize(1010, 670);
    background = LoadSkinImage(services.skin, "main_nr.png");
    ctx.services = &services;
    ctx.window = &window;
    // The lambda returns a reference to the fixture's own image, so that image must live as long
    // as any area built from ctx.
    ctx.background = [this]() -> const QImage& { return background; };
    ctx.slot_rect = [](PageSlot) { return QRect(30, 40, 240, 560); };
  }
};

TEST_F(AreaTest, TheKeyPageTakesItsSlotAndHearsTheMouse) {
  auto area = MakeKeysArea(ctx);
  ASSERT_NE(area, nullptr);
  // The dynamic_cast yields null if the slot holds a page of another type, and the next assertion
  // catches that.
  auto* page = dynamic_cast<CKeyMsDlg*>(area->Page(PageSlot::kMouseKeys));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->parentWidget(), &window);
  page->setGeometry(ctx.slot_rect(PageSlot::kMouseKeys));
  page->LoadFromProfile();
  // Until the mouse is reported connected, a choice changes nothing.
  page->OnMenuChoice(0x1000014, 2);
  EXPECT_NE(Pro().Mouse().mode[0].keys[0][2].FunID.get(), 0x1000014u);
  // Reporting the mouse as connected through the area is what lets the same choice reach the first
  // mode, first set, third key of the current profile.
  area->DeviceStatus(DeviceRole::kMouse, true);
  page->OnMenuChoice(0x1000014, 2);
  EXPECT_EQ(Pro().Mouse().mode[0].keys[0][2].FunID.get(), 0x1000014u);
}

TEST_F(AreaTest, TheMousePictureLightsKeysAndOpensTheirMenu) {
  auto area = MakeKeysArea(ctx);
  auto* picture = new CKeyMarkDlg(services, &window, QPoint(340, 63));
  // The picture's click handler is checked only after ProfileShown, which is the step the test
  // relies on to set it.
  area->ProfileShown();
  ASSERT_TRUE(picture->onKeyClicked);
  picture->onKeyClicked(2);
  EXPECT_NE(OpenSkinMenu(), nullptr);
  DestroyMenuEx();
  test::Pump();
}

TEST_F(AreaTest, WithoutAMouseTheSlotStaysEmpty) {
  // With nMsFw zeroed before the area is made, the area builds no mouse-keys page.
  gVar().nMsFw = 0;
  auto area = MakeKeysArea(ctx);
  EXPECT_EQ(area->Page(PageSlot::kMouseKeys), nullptr);
}

TEST_F(AreaTest, EveryTourStateGivesAPicture) {
  auto area = MakeKeysArea(ctx);
  window.show();
  TourRegistry tour;
  AddKeysTour(tour);
  // At least twelve entries are required. Each entry gets a fresh scene that shares the same
  // window, area and context.
  ASSERT_GE(tour.entries().size(), 12u);
  for (const auto& e : tour.entries()) {
    TourScene scene;
    scene.services = &services;
    scene.window = &window;
    scene.area = area.get();
    scene.area_context = ctx;
    TourShot shot = e.make(scene);
    ASSERT_NE(shot.widget, nullptr) << e.window << "-" << e.state;
    const QImage img = shot.widget->grab().toImage();
    EXPECT_FALSE(img.isNull()) << e.window << "-" << e.state;
    // Any menu a shot opened is destroyed and the events are pumped before the next entry, so
    // menus do not carry over between pictures.
    DestroyMenuEx();
    test::Pump();
  }
}

}  // namespace
}  // namespace nimbrel
