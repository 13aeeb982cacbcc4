// The DPI page driven through its widgets: what it stores in the profile,
// what reaches the virtual mouse with ApplyNow, and how it takes sensors
// with odd DPI tables.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>

#include "descriptions/sensor_tables.h"
#include "mouse_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/png_slider.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/color_panel_dlg.h"
#include "ui/mouse/dpi_dlg.h"
#include "ui/mouse/dpi_grid_dlg.h"

namespace nimbrel {
namespace {

using test::MousePages;
using test::Pump;
using test::SendMouse;

using Configure = std::function<void(GlobalSettings&, DeviceDescriptions&)>;

// A page over the bundled 0x3360 mouse (DM 6, X and Y apart), or one
// configured otherwise.
struct DpiRig : MousePages {
  explicit DpiRig(const Configure& c = {}) : MousePages(c) {
    // MousePages has already applied the Configure hook, so the page is built over the altered
    // descriptions and then filled from the profile.
    page = std::make_unique<CDpiDlg>(services, nullptr, QPoint(743, 41));
    page->LoadFromProfile();
  }
  std::unique_ptr<CDpiDlg> page;

  // A click on a slider bar where `value` sits: the bar commits it.
  void CommitOnSlider(CPngSliderBar* bar, int value) {
    // Finds value in the bar's table; the ASSERT stops the test when the value is missing, since
    // find then returns the end and index equals size.
    const auto& table = bar->ValueTable();
    const int index = static_cast<int>(std::find(table.begin(), table.end(), value) - table.begin());
    ASSERT_LT(index, static_cast<int>(table.size()));
    // The table index plus RangeMin is the slider position; OffsetOfPos turns that position into a
    // pixel offset along the bar.
    const int along = bar->OffsetOfPos(index + bar->RangeMin());
    // The release lands at the offset along the bar's long axis, at x 15 across a vertical bar or
    // y 9 across a horizontal one.
    SendMouse(bar, QEvent::MouseButtonRelease, bar->IsVertical() ? QPoint(15, along) : QPoint(along, 9));
    Pump();
  }
  // Press and release, then Pump so that queued messages from the check box reach the page before
  // the test looks.
  void ClickCheck(int row) {
    SendMouse(page->CheckBox(row), QEvent::MouseButtonPress, {5, 5});
    SendMouse(page->CheckBox(row), QEvent::MouseButtonRelease, {5, 5});
    Pump();
  }
  void PressTile(int row) {
    SendMouse(page->Tile(row), QEvent::MouseButtonPress, {20, 20});
    Pump();
  }
};

Configure SensorWith(std::vector<std::int32_t> values, int dm, int show_xy = 1) {
  // Rewrites the table entry for the configured sensor and fills every one of the kMaxDpiLevels
  // stored levels by cycling through values: with four values the levels read 400, 800, 1600,
  // 3200, 400, 800 and so on.
  return [values, dm, show_xy](GlobalSettings&, DeviceDescriptions& d) {
    SensorDpiEntry* e = FindSensorDpiEntry(d.sensorTable, d.nCfgSensor);
    ASSERT_NE(e, nullptr);
    e->nCount = static_cast<int>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) e->dpi[i] = values[i];
    d.pSensorCfg()->nDM = dm;
    for (int i = 0; i < kMaxDpiLevels; ++i) d.pSensorCfg()->dpi[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i) % values.size()];
    d.Ms.ShowXY = show_xy;
  };
}

TEST(DpiPage, ShowsTheSensorsLevelsAndBothSlidersOnAnXYSensor) {
  DpiRig r;
  ASSERT_TRUE(r.page->XYCapable());
  EXPECT_EQ(r.page->LevelCount(), 6);
  for (int i = 0; i < CDpiDlg::kRows; ++i) {
    // Only the first six of kRows rows are shown for DM 6, yet every tile carries two values
    // because the sensor is XY-capable.
    EXPECT_EQ(r.page->Tile(i)->isVisibleTo(r.page.get()), i < 6) << i;
    EXPECT_EQ(r.page->CheckBox(i)->isVisibleTo(r.page.get()), i < 6) << i;
    EXPECT_TRUE(r.page->Tile(i)->TwoValues());
  }
  EXPECT_TRUE(r.page->SliderY()->isVisibleTo(r.page.get()));
  EXPECT_TRUE(r.page->XYCheckBox()->isVisibleTo(r.page.get()));
  // Levels from the profile; the current level (cfg.ini DEFLEVEL 1) selected.
  const MouseModeBlock& m = r.Mode();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.page->Tile(i)->DpiX(), m.dpi[static_cast<std::size_t>(i)].nDpiX.get());
  // The selected level starts at the rig's current level, and the X slider starts at that tile's X
  // value.
  EXPECT_EQ(r.page->SelectedLevel(), r.cur_dpi[0]);
  EXPECT_EQ(r.page->SliderX()->GetValue(), r.page->Tile(r.cur_dpi[0])->DpiX());
  // Page height: the current-level text's bottom + 5.
  EXPECT_EQ(r.page->width(), 245);
  // The terms add up to 45 + 260 + 42 + 8 + 11 + 6 + 20 + 5 = 397.
  EXPECT_EQ(r.page->height(), 45 + 5 * 52 + 42 + 8 + 11 + 6 + 20 + 5);
}

TEST(DpiPage, LinkedSliderCommitSetsBothValuesAndMovesTheOtherSlider) {
  DpiRig r;
  r.PressTile(2);
  ASSERT_EQ(r.page->SelectedLevel(), 2);
  ASSERT_EQ(r.Mode().bSeparateXY.get(), 0);
  // Linked mode (bSeparateXY 0): one commit on X writes both X and Y of level 2 and moves the Y
  // slider and the tile's Y value with it.
  r.CommitOnSlider(r.page->SliderX(), 1600);
  EXPECT_EQ(r.Mode().dpi[2].nDpiX.get(), 1600);
  EXPECT_EQ(r.Mode().dpi[2].nDpiY.get(), 1600);
  EXPECT_EQ(r.page->SliderY()->GetValue(), 1600);
  EXPECT_EQ(r.page->Tile(2)->DpiY(), 1600);
  // While dragging only the tile's X value shows the new value.
  const ProfileRecord before = r.Pro();
  SendUiMessage(r.page.get(), msg::kSliderMoving, 3200, CDpiDlg::kSliderX);
  EXPECT_EQ(r.page->Tile(2)->DpiX(), 3200);
  EXPECT_EQ(r.page->Tile(2)->DpiY(), 1600);
  // A byte-wise memcmp of the whole profile record shows that a moving message writes nothing to
  // the profile.
  EXPECT_EQ(std::memcmp(&before, &r.Pro(), sizeof before), 0);
}

TEST(DpiPage, SeparateXYKeepsTheAxesApartAndLinkingCopiesXToY) {
  DpiRig r;
  r.PressTile(0);
  // Press plus release on the XY check box toggles bSeparateXY to 1.
  SendMouse(r.page->XYCheckBox(), QEvent::MouseButtonPress, {5, 5});
  SendMouse(r.page->XYCheckBox(), QEvent::MouseButtonRelease, {5, 5});
  Pump();
  ASSERT_EQ(r.Mode().bSeparateXY.get(), 1);
  r.CommitOnSlider(r.page->SliderY(), 3200);
  // With the axes apart, Y 3200 and X 800 are stored independently.
  r.CommitOnSlider(r.page->SliderX(), 800);
  EXPECT_EQ(r.Mode().dpi[0].nDpiX.get(), 800);
  EXPECT_EQ(r.Mode().dpi[0].nDpiY.get(), 3200);
  EXPECT_EQ(r.page->SliderY()->GetValue(), 3200);
  SendMouse(r.page->XYCheckBox(), QEvent::MouseButtonPress, {5, 5});
  SendMouse(r.page->XYCheckBox(), QEvent::MouseButtonRelease, {5, 5});
  Pump();
  // Linking the axes again copies X (800) into Y, both in the profile and on the Y slider and
  // tile.
  EXPECT_EQ(r.Mode().bSeparateXY.get(), 0);
  EXPECT_EQ(r.Mode().dpi[0].nDpiY.get(), 800);
  EXPECT_EQ(r.page->SliderY()->GetValue(), 800);
  EXPECT_EQ(r.page->Tile(0)->DpiY(), 800);
}

TEST(DpiPage, TheLastLevelInUseCannotBeCleared) {
  DpiRig r(SensorWith({400, 800, 1600, 3200}, 4));
  ASSERT_EQ(r.page->LevelCount(), 4);
  r.ClickCheck(0);
  r.ClickCheck(1);
  r.ClickCheck(2);
  // Prompts are cleared so that only the prompt from the last click is compared.
  r.rig.prompts.Clear();
  const ProfileRecord before = r.Pro();
  // Clearing the only remaining level is refused with the tc_ms13 prompt: the box stays checked
  // and the profile is unchanged.
  r.ClickCheck(3);
  EXPECT_EQ(r.rig.prompts.texts(), (std::vector<std::string>{r.texts.Text("tc_ms13")}));
  EXPECT_TRUE(r.page->CheckBox(3)->IsChecked());
  EXPECT_EQ(std::memcmp(&before, &r.Pro(), sizeof before), 0);
  // Rows 5 to 10 were neither read nor written.
  for (int i = 4; i < 10; ++i) EXPECT_FALSE(r.page->Tile(i)->isVisibleTo(r.page.get()));
}

TEST(DpiPage, ClearingTheCurrentLevelMovesItTheWayDpiJumpSays) {
  for (const auto& [jump, expected] : {std::pair{0, 3}, std::pair{1, 1}}) {
    SCOPED_TRACE(jump);
    const Configure base = SensorWith({400, 800, 1600, 3200}, 4);
    // The lambda captures base by reference and adds DpiJump on top of the four-level sensor.
    DpiRig r([&](GlobalSettings& g, DeviceDescriptions& d) {
      base(g, d);
      d.Ms.DpiJump = jump;
    });
    r.cur_dpi[0] = 2;
    // Reloads so the page picks up current level 2 set on the rig after construction.
    r.page->LoadFromProfile();
    ASSERT_EQ(r.page->CurrentLevel(), 2);
    r.ClickCheck(2);
    EXPECT_EQ(r.Mode().dpi[2].bDisable.get(), 1);
    // Clearing level 2 moves the current level to 3 with DpiJump 0, and to 1 with DpiJump 1.
    EXPECT_EQ(r.cur_dpi[0], expected);
    EXPECT_EQ(r.page->CurrentLevel(), expected);
    // The current-level text ends with the new level's X value.
    EXPECT_TRUE(r.page->CurrentLevelText().endsWith(QString::number(r.page->Tile(expected)->DpiX())));
  }
}

TEST(DpiPage, ATileOfAClearedLevelIsNotSelected) {
  DpiRig r;
  r.ClickCheck(4);
  ASSERT_EQ(r.Mode().dpi[4].bDisable.get(), 1);
  r.PressTile(3);
  // A press on the cleared level 4 is ignored, so the selection stays on 3.
  r.PressTile(4);
  EXPECT_EQ(r.page->SelectedLevel(), 3);
  EXPECT_TRUE(r.page->Tile(3)->IsSelected());
  EXPECT_FALSE(r.page->Tile(4)->IsSelected());
}

TEST(DpiPage, ColourChosenInThePickerIsStored) {
  DpiRig r;
  test::ModalAnswer pick([](QDialog& d) {
    auto& panel = dynamic_cast<CColorPanelDlg&>(d);
    panel.Field(0)->setText("1");
    panel.Field(1)->setText("2");
    panel.Field(2)->setText("3");
    panel.OnOk();
  });
  // A press on the level's swatch opens the RGB panel; fields 1, 2, 3 come back as clrDpi of level
  // 1.
  SendMouse(r.page->Swatch(1), QEvent::MouseButtonPress, {5, 5});
  Pump();
  ASSERT_TRUE(pick.opened);
  EXPECT_EQ(r.Mode().dpi[1].clrDpi.get(), Rgb(1, 2, 3));
}

TEST(DpiPage, ApplyNowSendsTheCommittedValueToTheMouse) {
  // nApplyNow 1 makes a commit go straight to the device instead of waiting.
  DpiRig r([](GlobalSettings& g, DeviceDescriptions&) { g.nApplyNow = 1; });
  r.PressTile(3);
  r.CommitOnSlider(r.page->SliderX(), 12000);
  ASSERT_FALSE(r.apply.requests.empty());
  EXPECT_EQ(r.apply.requests.back(), (std::pair{DeviceRole::kMouse, kApplyGeneral}));
  EXPECT_EQ(r.apply.results.back(), 1);
  // The expected hardware code comes from the same sensor table, for sensor 0x3360 at 12000.
  const auto code = DpiToHwCode(r.rig.desc.sensorTable, 0x3360, 12000);
  const VirtualMouseState state = r.rig.mouse->State();
  const auto& general = state.general[0];
  // Level 3 is stored at kDpiCodes + 3 in general block 0 of the virtual mouse.
  EXPECT_EQ(general[general_byte::kDpiCodes + 3], code) << "linked: one code a level";
}

TEST(DpiPage, AnXYSensorWithShowXYOffOrAnotherSensorShowsOneSlider) {
  DpiRig r(SensorWith({400, 800, 1600}, 3, /*show_xy=*/0));
  EXPECT_FALSE(r.page->XYCapable());
  EXPECT_FALSE(r.page->SliderY()->isVisibleTo(r.page.get()));
  EXPECT_FALSE(r.page->XYCheckBox()->isVisibleTo(r.page.get()));
  EXPECT_FALSE(r.page->Tile(0)->TwoValues());
  // With one slider, the X slider sits 100 further right, at 82 + 100 = 182.
  EXPECT_EQ(r.page->SliderX()->x(), 82 + 100);
}

TEST(DpiPage, OddSensorTablesBuildWithoutFault) {
  std::vector<std::int32_t> many;
  // 250 values from 100 to 25000, more than a level can show at once.
  for (int i = 1; i <= 250; ++i) many.push_back(100 * i);
  struct Case {
    const char* name;
    std::vector<std::int32_t> values;
    int dm;
  };
  const Case cases[] = {{"one value", {800}, 1}, {"250 values, DM 10", many, 10}, {"250 values, DM 1", many, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DpiRig r(SensorWith(c.values, c.dm));
    EXPECT_EQ(r.page->LevelCount(), c.dm);
    // The slider gets one scale position for each value the sensor lists.
    EXPECT_EQ(static_cast<int>(r.page->SliderX()->ScalePos().size()), static_cast<int>(c.values.size()));
    // Building from such a table must raise no prompt.
    EXPECT_EQ(r.rig.prompts.messages(), std::vector<test::RecordedMessage>{});
    r.PressTile(0);
    r.CommitOnSlider(r.page->SliderX(), c.values.back());
    EXPECT_EQ(r.Mode().dpi[0].nDpiX.get(), c.values.back());
    r.page->grab();  // paints without fault
  }
}

TEST(DpiPage, AnUnknownSensorShowsNoSlidersAndNoRows) {
  DpiRig r([](GlobalSettings&, DeviceDescriptions& d) {
    SensorDpiEntry* e = FindSensorDpiEntry(d.sensorTable, d.nCfgSensor);
    // With the entry's sensor id changed, the configured sensor no longer finds a DPI list, so no
    // sliders or tiles are built.
    e->nSensor = 0x7777;  // the sensor has no DPI list now
  });
  EXPECT_EQ(r.page->SliderX(), nullptr);
  EXPECT_EQ(r.page->SliderY(), nullptr);
  EXPECT_EQ(r.page->Tile(0), nullptr);
  // These calls run with the widgets null; the test passes if they return and painting works.
  SendUiMessage(r.page.get(), msg::kSliderValue, 800, CDpiDlg::kSliderX);
  r.page->SetCurrentLevel(0);
  r.page->SelectLevel(0);
  r.page->grab();
}

TEST(DpiPage, AStoredValueTheSensorLacksShowsAndLeavesTheSliderAlone) {
  DpiRig r;
  // 777 is not in the sensor's list of values.
  r.Mode().dpi[0].nDpiX = 777;
  r.Mode().dpi[0].nDpiY = 777;
  r.PressTile(1);
  // The slider value from level 1 is kept so it can be compared after level 0 is selected.
  const int before = r.page->SliderX()->GetValue();
  r.page->LoadFromProfile();
  r.PressTile(0);
  EXPECT_EQ(r.page->Tile(0)->DpiX(), 777);
  // Selecting level 0 shows 777 on its tile, but the slider keeps its previous value because 777
  // has no position on it.
  EXPECT_EQ(r.page->SliderX()->GetValue(), before);
}

TEST(DpiPage, SetCurrentLevelShowsTheDevicesLevelAtOnce) {
  DpiRig r;
  // -1 and 10 lie outside the levels, so neither becomes the current level.
  for (int level : {-1, 10}) {
    r.page->SetCurrentLevel(level);
    EXPECT_NE(r.page->CurrentLevel(), level);
  }
  r.page->SetCurrentLevel(4);
  EXPECT_EQ(r.page->CurrentLevel(), 4);
  EXPECT_TRUE(r.page->Tile(4)->IsCurrent());
  // The text is the tc_ms15 string followed by level 4's X value.
  EXPECT_EQ(r.page->CurrentLevelText(), QString::fromStdString(r.texts.Text("tc_ms15")) +
                                            QString::number(r.Mode().dpi[4].nDpiX.get()));
}

}  // namespace
}  // namespace nimbrel
