// The report-rate and system pages through their widgets, checked in the
// saved profile.
#include <gtest/gtest.h>

#include "mouse_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/controls/skin_menu.h"
#include "ui/mouse/rate_dlg.h"
#include "ui/mouse/sys_dlg.h"

namespace nimbrel {
namespace {

using test::MousePages;
using test::Pump;
using test::SendMouse;
using Configure = std::function<void(GlobalSettings&, DeviceDescriptions&)>;

// Collects the value of each item in the drop-down's active list, in list order, so one vector
// comparison checks both which choices are offered and their order.
std::vector<std::int32_t> Values(const CComboBtn& c) {
  std::vector<std::int32_t> v;
  for (const ComboItem& i : c.Items(c.ActiveList())) v.push_back(i.value);
  return v;
}

// The hook runs after the bundled cfg.ini is read and before the profile is made. The zeroed RATE
// entry, the DR values and nApplyNow = 1 are therefore in place when the page builds its list and
// when an edit asks for an apply.
TEST(RatePage, OffersTheSensorsRatesAndStoresTheChoice) {
  MousePages m([](GlobalSettings& g, DeviceDescriptions& d) {
    d.pSensorCfg()->RATE[2] = 0;  // RATE3 = 0
    d.pSensorCfg()->DR = {0x1000, 0x1000, 0x1000};
    g.nApplyNow = 1;
  });
  CRateDlg page(m.services, nullptr, {743, 300});
  CComboBtn* combo = page.DropDown();
  ASSERT_NE(combo, nullptr);
  // The list follows the configured sensor. The selected value is the 0x1000 written into DR
  // above. The caption joins the item's number with the tc_hz text from the loaded text table.
  EXPECT_EQ(Values(*combo), (std::vector<std::int32_t>{0x125, 0x250, 0x1000}));
  EXPECT_EQ(combo->SelectedValue(), 0x1000);
  EXPECT_EQ(combo->Caption(), "1000 " + QString::fromStdString(m.texts.Text("tc_hz")));
  // A choice in the list: the menu tells the drop-down, which tells the page.
  SendUiMessage(combo, msg::kMenuChoice, 0x250, 0);
  // Pump delivers the posted menu message to the drop-down and then the page, before the profile
  // is read.
  Pump();
  EXPECT_EQ(m.Mode().nReportRate.get(), 0x250);
  // Each request is recorded. Because it was for the mouse, RunPending then ran the apply on the
  // virtual mouse with the current profile, and that call must return 1.
  EXPECT_EQ(m.apply.requests.back(), (std::pair{DeviceRole::kMouse, kApplyGeneral}));
  EXPECT_EQ(m.apply.results.back(), 1);
  // A stored rate no item has leaves the drop-down as it was.
  m.Mode().nReportRate = 0x777;
  page.LoadFromProfile();
  EXPECT_EQ(combo->SelectedValue(), 0x250);
}

// A code from the mouse's rate button is stored and shown without a prompt: code 2 stores 0x250 in
// the current mode and moves the drop-down to it.
TEST(RatePage, TheMousesRateButtonShowsAtOnce) {
  MousePages m;
  CRateDlg page(m.services, nullptr, {743, 300});
  page.OnDeviceRate(2);
  EXPECT_EQ(m.Mode().nReportRate.get(), 0x250);
  EXPECT_EQ(page.DropDown()->SelectedValue(), 0x250);
  // Codes 0, 5 and -1 each leave the stored rate at 0x250. None of them shows a message, as
  // checked after the loop.
  for (int code : {0, 5, -1}) {
    page.OnDeviceRate(code);
    EXPECT_EQ(m.Mode().nReportRate.get(), 0x250) << code;
  }
  EXPECT_TRUE(m.rig.prompts.messages().empty());
}

// The page is built only after the fixture's configure hook has run. It is then loaded from the
// fresh profile, so each case sees a page laid out for its own description.
struct SysRig : MousePages {
  explicit SysRig(const Configure& c = {}) : MousePages(c) {
    page = std::make_unique<CSysDlg>(services, nullptr, QPoint(743, 160));
    page->LoadFromProfile();
  }
  std::unique_ptr<CSysDlg> page;
  // A press and a release at the same point inside the button make a click. Pump then delivers
  // whatever the click posts.
  void Click(CPngBtn* b) {
    SendMouse(b, QEvent::MouseButtonPress, {5, 5});
    SendMouse(b, QEvent::MouseButtonRelease, {5, 5});
    Pump();
  }
  // Only a release at the offset of the wanted position is sent. That release alone commits the
  // position, with no press or move before it.
  void CommitPosition(int id, int position) {
    CPngSliderBar* bar = page->Slider(id);
    SendMouse(bar, QEvent::MouseButtonRelease, {bar->OffsetOfPos(position), 9});
    Pump();
  }
};

// Each case sets LOD, LODShowVal and DebounceUi in the description. It then checks the page
// height, which sliders exist, the text each position shows and the index stored in the profile.
TEST(SysPage, LiftOffAndDebounceSlidersFollowTheDescription) {
  struct Case {
    const char* name;
    std::uint32_t lod;
    std::uint32_t show;
    std::vector<std::uint8_t> debounce;
    std::vector<QString> lod_texts;
    std::vector<QString> debounce_texts;
    int height;
  };
  // Each lift-off text comes from one nibble of LODShowVal, lowest first. With LOD 3, 0xECA86420
  // yields 0, 2 and 4 mm. The height drops from 398 (both sliders) to 340 (lift-off only) to 284
  // (neither). A single debounce value gives no debounce slider.
  const Case cases[] = {
      {"LOD 3, default LODShowVal", 3, 0xECA86420, {2, 4, 8}, {"0 mm", "2 mm", "4 mm"}, {"2", "4", "8"}, 398},
      {"nibbles above 9", 8, 0xFEDCBA98, {2, 4}, {"8 mm", "9 mm", "10 mm", "11 mm", "12 mm", "13 mm", "14 mm", "15 mm"},
       {"2", "4"}, 398},
      {"one debounce value", 1, 0xECA86420, {2}, {"0 mm"}, {}, 340},
      {"neither", 0, 0xECA86420, {}, {}, {}, 284},
      {"debounce without lift-off", 0, 0xECA86420, {2, 0, 8}, {}, {}, 284},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SysRig r([&](GlobalSettings&, DeviceDescriptions& d) {
      d.Ms.LOD = c.lod;
      d.Ms.LODShowVal = c.show;
      d.Ms.DebounceUi = c.debounce;
    });
    EXPECT_EQ(r.page->height(), c.height);
    CPngSliderBar* lod = r.page->Slider(CSysDlg::kLodId);
    // The slider must exist exactly when there are lift-off texts to check, so a missing or extra
    // slider fails before any position is tried.
    ASSERT_EQ(lod != nullptr, !c.lod_texts.empty());
    for (std::size_t i = 0; i < c.lod_texts.size(); ++i) {
      r.CommitPosition(CSysDlg::kLodId, static_cast<int>(i));
      EXPECT_EQ(r.page->ValueText(CSysDlg::kLodId), c.lod_texts[i]);
      // The stored lift-off level is the slider position, not the millimetres shown.
      EXPECT_EQ(r.Mode().nLodLevel, i);
    }
    CPngSliderBar* deb = r.page->Slider(CSysDlg::kDebounceId);
    ASSERT_EQ(deb != nullptr, !c.debounce_texts.empty());
    for (std::size_t i = 0; i < c.debounce_texts.size(); ++i) {
      r.CommitPosition(CSysDlg::kDebounceId, static_cast<int>(i));
      EXPECT_EQ(r.page->ValueText(CSysDlg::kDebounceId), c.debounce_texts[i]);
      // Debounce is stored on the mouse block, not on the current mode, and again as the position
      // index.
      EXPECT_EQ(r.Pro().Mouse().nDebounce.get(), static_cast<int>(i));
    }
    EXPECT_TRUE(r.rig.prompts.messages().empty());
    // Rendering the page once also runs the painting of each case's layout.
    r.page->grab();
  }
}

TEST(SysPage, OneScreenPerNotchStoresMinusOneAndLoadsBack) {
  SysRig r;
  r.Click(r.page->OneScreenBox());
  EXPECT_EQ(r.Mode().nScrollLines.get(), -1);
  // The scroll slider stays usable; while the box is checked its value is not stored.
  r.CommitPosition(CSysDlg::kScrollId, 5);
  EXPECT_EQ(r.Mode().nScrollLines.get(), -1);
  // Unchecking stores the position 5 that was committed while the box was checked.
  r.Click(r.page->OneScreenBox());
  EXPECT_EQ(r.Mode().nScrollLines.get(), 5);
  r.Mode().nScrollLines = -1;
  r.page->LoadFromProfile();
  EXPECT_TRUE(r.page->OneScreenBox()->IsChecked());
  // On load, -1 checks the box and puts the scroll slider at position 1.
  EXPECT_EQ(r.page->Slider(CSysDlg::kScrollId)->CurPos(), 1);
}

// With nApplyNow = 1, two slider commits and one precision click each request a system apply for
// the mouse, three requests in all.
TEST(SysPage, PointerSlidersStoreTheirTableValuesWithFlags8) {
  SysRig r([](GlobalSettings& g, DeviceDescriptions&) { g.nApplyNow = 1; });
  r.CommitPosition(CSysDlg::kSpeedId, 4);  // 1, 2, 4, 6: position 4 is 6
  EXPECT_EQ(r.Mode().nMoveSpeed.get(), 6);
  EXPECT_EQ(r.page->ValueText(CSysDlg::kSpeedId), "6");
  // Position 11 stores 200.
  r.CommitPosition(CSysDlg::kDblClickId, 11);
  EXPECT_EQ(r.Mode().nDblClickTime.get(), 200);
  EXPECT_EQ(r.page->ValueText(CSysDlg::kDblClickId), "") << "the end labels stand instead";
  // The expected state after the click is derived from whatever the fresh profile holds, so the
  // test holds for either starting value.
  const int precision = r.Mode().bEnhancePrecision.get();
  EXPECT_EQ(r.page->PrecisionBox()->IsChecked(), precision != 0);
  r.Click(r.page->PrecisionBox());
  EXPECT_EQ(r.Mode().bEnhancePrecision.get(), precision != 0 ? 0 : 1);
  for (const auto& req : r.apply.requests) EXPECT_EQ(req, (std::pair{DeviceRole::kMouse, kApplySystem}));
  EXPECT_EQ(r.apply.requests.size(), 3u);
}

TEST(SysPage, PrecisionBoxHiddenWhenTheMouseHasNone) {
  // With EnhancePrecision at 3 in the description, the box exists but is not visible within the
  // page.
  SysRig r([](GlobalSettings&, DeviceDescriptions& d) { d.Ms.EnhancePrecision = 3; });
  EXPECT_FALSE(r.page->PrecisionBox()->isVisibleTo(r.page.get()));
}

}  // namespace
}  // namespace nimbrel
