// The colour swatch, the RGB panel and the palette picker, driven through
// their widgets.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QValidator>

#include "mouse_page_fixture.h"
#include "ui/mouse/color_btn_dlg.h"
#include "ui/mouse/color_panel_dlg.h"
#include "ui/mouse/pick_clr_dlg.h"

namespace nimbrel {
namespace {

using test::Message;
using test::ModalAnswer;
using test::MousePages;
using test::Pump;
using test::RecordingOwner;
using test::SendMouse;

// Renders the widget offscreen with grab() and reads one pixel, so each check sees what the paint
// code drew rather than a stored field.
QRgb PixelAt(QWidget& w, QPoint p) { return w.grab().toImage().pixel(p); }
// Converts a Colour through ToQColor so expected values compare in the same QRgb form as grabbed
// pixels.
QRgb Q(Colour c) { return ToQColor(c).rgb(); }

class ColourPickers : public ::testing::Test, public MousePages {
 protected:
  RecordingOwner page;
  // Makes an 18 x 18 swatch at (10, 10) with the recording page as its owner window, so anything
  // the swatch reports can be read back through page.Of.
  CColorBtnDlg* Swatch() {
    auto* sw = new CColorBtnDlg(&services, &page);
    sw->setGeometry(10, 10, 18, 18);
    sw->SetOwnerWindow(&page);
    return sw;
  }
};

TEST_F(ColourPickers, SwatchPaintsFrameColourSelectionAndNoColour) {
  CColorBtnDlg* sw = Swatch();
  // 0x00FF00FF & 0xFFFFFF = 0xFF00FF: the top byte is dropped and the remaining 24 bits are kept
  // as they are.
  sw->SetColour(0x00FF00FF);  // alpha byte set: only 24 bits are a colour
  EXPECT_EQ(sw->clrValue, 0x00FF00FFu & 0xFFFFFF);
  // (0,0) and (2,9) show the frame colour while (3,3) and (14,14) show the fill, so the frame is
  // three pixels deep on an 18-pixel side.
  EXPECT_EQ(PixelAt(*sw, {0, 0}), Q(sw->clrFrame));
  EXPECT_EQ(PixelAt(*sw, {2, 9}), Q(sw->clrFrame));
  EXPECT_EQ(PixelAt(*sw, {3, 3}), Q(0xFF00FF));
  EXPECT_EQ(PixelAt(*sw, {14, 14}), Q(0xFF00FF));
  sw->SetSelected(true);
  // Once selected, the outer edge pixels (0,0) and (17,9) take the selection colour, but (1,1)
  // keeps the plain frame colour, so selection recolours only the outermost ring.
  EXPECT_EQ(PixelAt(*sw, {0, 0}), Q(sw->clrSelectFrame));
  EXPECT_EQ(PixelAt(*sw, {17, 9}), Q(sw->clrSelectFrame));
  EXPECT_EQ(PixelAt(*sw, {1, 1}), Q(sw->clrFrame));
  sw->SetSelected(false);
  // With bNoColour set, no fill is painted: the inside shows the frame colour, crossed by a red
  // line running corner to corner.
  sw->bNoColour = true;
  const QImage img = sw->grab().toImage();
  EXPECT_EQ(img.pixel(9, 9), Q(sw->clrFrame)) << "no colour fill";
  EXPECT_EQ(img.pixel(0, 17), qRgb(255, 0, 0)) << "diagonal from the bottom-left";
  EXPECT_EQ(img.pixel(17, 0), qRgb(255, 0, 0)) << "to the top-right";
  sw->bNoColour = false;
  sw->bFramed = false;
  // With bFramed off, the fill reaches (0,0), so it covers the whole widget.
  EXPECT_EQ(PixelAt(*sw, {0, 0}), Q(0xFF00FF));
}

TEST_F(ColourPickers, OpenModesDecideWhichClickOpensAPicker) {
  struct Case {
    int mode;
    QEvent::Type click;
    bool opens;
  };
  // Mode 0 opens on nothing, mode 1 only on a press, mode 2 only on a double click.
  const Case cases[] = {
      {0, QEvent::MouseButtonPress, false}, {0, QEvent::MouseButtonDblClick, false},
      {1, QEvent::MouseButtonPress, true},  {1, QEvent::MouseButtonDblClick, false},
      {2, QEvent::MouseButtonPress, false}, {2, QEvent::MouseButtonDblClick, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " event " << c.click);
    // Cleared on each pass so one case's messages are not counted in the next.
    page.messages.clear();
    CColorBtnDlg* sw = Swatch();
    sw->nOpenMode = c.mode;
    // Rejects whatever modal dialog comes up; its opened flag records whether any did.
    ModalAnswer cancel([](QDialog& d) { d.reject(); });
    SendMouse(sw, c.click, {5, 5});
    Pump();
    EXPECT_EQ(cancel.opened, c.opens);
    // The owner hears of the picker before and after; a cancel reports no colour.
    const std::vector<Message> told = page.Of(msg::kPickerOpen);
    if (c.opens) {
      // The owner gets kPickerOpen with 1 when the picker opens, then with 0 when it closes, in
      // that order.
      EXPECT_EQ(told, (std::vector<Message>{{msg::kPickerOpen, 1, 0}, {msg::kPickerOpen, 0, 0}}));
    } else {
      EXPECT_TRUE(told.empty());
    }
    // A rejected picker, or none at all, must produce no kColourChosen.
    EXPECT_TRUE(page.Of(msg::kColourChosen).empty());
    // Each pass builds a fresh swatch, so it is deleted here before the next mode is tried.
    delete sw;
  }
}

TEST_F(ColourPickers, ReleaseReportsWhetherTheSwatchWasSelected) {
  CColorBtnDlg* sw = Swatch();
  // Mode 0 keeps releases from opening a picker, so only the release report is under test.
  sw->nOpenMode = 0;
  sw->nIndex = 5;
  SendMouse(sw, QEvent::MouseButtonRelease, {5, 5});
  sw->SetSelected(true);
  SendMouse(sw, QEvent::MouseButtonRelease, {5, 5});
  Pump();
  // Traced: the first release on an unselected swatch reports 1 and the release after
  // SetSelected(true) reports 0; both carry nIndex 5 as the third value.
  EXPECT_EQ(page.Of(msg::kSwatchRelease),
            (std::vector<Message>{{msg::kSwatchRelease, 1, 5}, {msg::kSwatchRelease, 0, 5}}));
}

TEST_F(ColourPickers, ChosenColourGoesToTheSwatchAndThePage) {
  CColorBtnDlg* sw = Swatch();
  sw->nOpenMode = 1;
  sw->nIndex = 2;
  ModalAnswer pick([](QDialog& d) {
    auto& panel = dynamic_cast<CColorPanelDlg&>(d);
    // The modal answer clicks a grid cell and presses OK, the way a user would, instead of setting
    // a result directly.
    const QPoint cell = CColorPanelDlg::CellRect(2, 1).center();  // FFFF0000: red
    SendMouse(&panel, QEvent::MouseButtonPress, cell);
    SendMouse(&panel, QEvent::MouseButtonRelease, cell);
    panel.OnOk();
  });
  SendMouse(sw, QEvent::MouseButtonPress, {5, 5});
  Pump();
  ASSERT_TRUE(pick.opened);
  // Red arrives as 0x0000FF because Colour keeps red in its low byte, as the panel fields below
  // also show.
  EXPECT_EQ(sw->clrValue, 0x0000FFu);
  // The report carries the new colour and the swatch's nIndex of 2.
  EXPECT_EQ(page.Of(msg::kColourChosen), (std::vector<Message>{{msg::kColourChosen, 0x0000FF, 2}}));
}

TEST_F(ColourPickers, PanelTakesTheColourDrawnUnderTheClick) {
  CColorPanelDlg panel(&services, &page, 0x123456);
  EXPECT_EQ(panel.Field(0)->text(), "86");  // 0x56 red
  // The fields unpack from the low byte upward: 0x56 = 86, 0x34 = 52, 0x12 = 18.
  EXPECT_EQ(panel.Field(1)->text(), "52");
  EXPECT_EQ(panel.Field(2)->text(), "18");
  struct Case {
    QPoint at;
    std::optional<Colour> takes;
  };
  const QRect spec = CColorPanelDlg::SpectrumRect();
  // The points cover grid cells (including a cell's bottom-right pixel), both ends of the
  // spectrum, and one pixel left of the first cell, which maps to no colour.
  const Case cases[] = {
      {CColorPanelDlg::CellRect(0, 0).topLeft(), Rgb(255, 255, 255)},
      {CColorPanelDlg::CellRect(2, 7).bottomRight(), Rgb(0xFF, 0x69, 0xB4)},
      {CColorPanelDlg::CellRect(4, 3).center(), Rgb(0x80, 0x80, 0)},
      {spec.topLeft(), Rgb(0, 0, 255)},                                // blue at 0.0
      {QPoint(spec.right(), spec.center().y()), Rgb(255, 0, 0)},        // red at 1.0
      {CColorPanelDlg::CellRect(0, 0).topLeft() - QPoint(1, 0), std::nullopt},  // beside a cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    // ColourAt and a real click must agree: a point with no colour leaves Result at its previous
    // value through value_or(before).
    EXPECT_EQ(CColorPanelDlg::ColourAt(c.at), c.takes);
    const Colour before = panel.Result();
    SendMouse(&panel, QEvent::MouseButtonPress, c.at);
    SendMouse(&panel, QEvent::MouseButtonRelease, c.at);
    const Colour now = c.takes.value_or(before);
    EXPECT_EQ(panel.Result(), now);
    // now & 0xFF is the red byte, which field 0 shows in decimal.
    EXPECT_EQ(panel.Field(0)->text().toInt(), static_cast<int>(now & 0xFF));
    // What the panel shows there is what it took.
    if (c.takes) {
      EXPECT_EQ(panel.grab().toImage().pixel(c.at), Q(*c.takes));
    }
  }
}

TEST_F(ColourPickers, FieldsRefuseValuesAbove255AndReadEmptyAsZero) {
  CColorPanelDlg panel(&services, &page, Rgb(10, 20, 30));
  // "256" is one above the byte range, so ReadFields fails and Result keeps Rgb(10, 20, 30).
  panel.Field(1)->setText("256");
  EXPECT_FALSE(panel.ReadFields());
  EXPECT_EQ(panel.Result(), Rgb(10, 20, 30));
  EXPECT_EQ(rig.prompts.messages(), (std::vector<test::RecordedMessage>{{"Warning", "The maximum RGB value is 255."}}));
  panel.OnOk();
  // result() stays 0, so OnOk neither accepted nor closed the panel while a field was bad.
  EXPECT_EQ(panel.result(), 0) << "OK with a bad field keeps the panel open";
  panel.Field(1)->setText("255");
  // An empty red field reads as 0, giving Rgb(0, 255, 30).
  panel.Field(0)->setText("");
  EXPECT_TRUE(panel.ReadFields());
  EXPECT_EQ(panel.Result(), Rgb(0, 255, 30));
  // Digits only: the validator keeps letters out.
  QString text = "1a";
  int pos = 0;
  EXPECT_EQ(panel.Field(2)->validator()->validate(text, pos), QValidator::Invalid);
}

TEST_F(ColourPickers, PanelOpensWhereTheLastOneClosed) {
  // RememberedPos outlives every panel, so it is reset before and after the test to keep other
  // tests from inheriting the position.
  CColorPanelDlg::RememberedPos().reset();
  {
    CColorPanelDlg first(&services, &page, 0);
    first.move(123, 77);
    // Closing by reject() still stores (123, 77) for the next panel to open at.
    first.reject();
  }
  CColorPanelDlg second(&services, &page, 0);
  EXPECT_EQ(second.pos(), QPoint(123, 77));
  CColorPanelDlg::RememberedPos().reset();
}

TEST_F(ColourPickers, PalettePickerSpacingFollowsTheCount) {
  struct Case {
    int n;
    int gap;
  };
  // The gap is 20 for up to 9 swatches, 10 for 10 to 12, and 6 for 13 to 15.
  for (const Case& c : {Case{1, 20}, Case{9, 20}, Case{10, 10}, Case{12, 10}, Case{13, 6}, Case{15, 6}}) {
    SCOPED_TRACE(c.n);
    std::vector<Colour> colours;
    // 0x010101 * (i + 1) gives each swatch a different grey, for example 0x030303 for i = 2.
    for (int i = 0; i < c.n; ++i) colours.push_back(static_cast<Colour>(0x010101 * (i + 1)));
    CPickClrDlg dlg(&services, &page, colours);
    ASSERT_TRUE(dlg.HasBackground());
    const auto& sw = dlg.Swatches();
    ASSERT_EQ(static_cast<int>(sw.size()), c.n);
    if (c.n > 1) {
      // QRect::right() is inclusive, so the gap is the next swatch's x minus the previous swatch's
      // right edge minus 1.
      EXPECT_EQ(sw[1]->x() - sw[0]->geometry().right() - 1, c.gap);
    }
    // The row is centred on the window.
    EXPECT_NEAR(sw.front()->x(), dlg.width() - 1 - sw.back()->geometry().right(), 1);
    EXPECT_EQ(sw[0]->y(), 90);
    EXPECT_TRUE(sw[0]->bSelected);
    // Palette swatches have open mode 0, so clicking one selects it without opening a nested
    // picker.
    EXPECT_EQ(sw[0]->nOpenMode, 0);
  }
}

TEST_F(ColourPickers, PalettePickerTakesTheClickedSwatch) {
  CPickClrDlg dlg(&services, &page, {0x0000FF, 0x00FF00, 0xFF0000});
  SendMouse(dlg.Swatches()[2], QEvent::MouseButtonRelease, {3, 3});
  Pump();
  EXPECT_FALSE(dlg.Swatches()[0]->bSelected);
  EXPECT_TRUE(dlg.Swatches()[2]->bSelected);
  dlg.OnOk();
  // OK returns the selected swatch's colour, 0xFF0000, and accepts the dialog.
  EXPECT_EQ(dlg.Result(), 0xFF0000u);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(ColourPickers, EmptyPickColorLeavesTheSwatchColour) {
  rig.desc.Ms.PickColor.clear();
  CColorBtnDlg* sw = Swatch();
  // With bRgbPanel off, a press opens the palette picker instead of the RGB panel; the empty
  // PickColor list gives it no swatches.
  sw->bRgbPanel = false;
  sw->nOpenMode = 1;
  sw->SetColour(0x336699);
  ModalAnswer ok([](QDialog& d) {
    auto& picker = dynamic_cast<CPickClrDlg&>(d);
    EXPECT_TRUE(picker.Swatches().empty());
    picker.OnOk();
  });
  SendMouse(sw, QEvent::MouseButtonPress, {5, 5});
  Pump();
  ASSERT_TRUE(ok.opened);
  EXPECT_EQ(sw->clrValue, 0x336699u);
}

TEST_F(ColourPickers, PickColoursStopAtTheFirstEmptyEntryAndAt15) {
  MouseDescription ms;
  ms.PickColor = {{0x0000FF, 1}, {0xFFFFFFFF, 2}, {0, 3}, {0x00FF00, 4}};
  // The entry whose colour is 0 ends the list, so 0x00FF00 after it is dropped; 0xFFFFFFFF comes
  // back masked to 0xFFFFFF.
  EXPECT_EQ(PickColours(ms), (std::vector<Colour>{0x0000FF, 0xFFFFFF}));
  ms.PickColor.assign(20, PickColourEntry{0x010203, 0});
  // Twenty valid entries are cut to 15.
  EXPECT_EQ(PickColours(ms).size(), 15u);
}

TEST_F(ColourPickers, PalettePickerWithoutItsBackgroundCancelsAtOnce) {
  test::TempDir empty;
  // Pointing the default skin at an empty folder leaves the palette picker without its background
  // image, so OpenPicker returns nullopt and the colour stays 0x445566.
  services.skin.default_dir = empty.path();
  CColorBtnDlg* sw = Swatch();
  sw->bRgbPanel = false;
  sw->SetColour(0x445566);
  EXPECT_EQ(sw->OpenPicker(), std::nullopt);
  EXPECT_EQ(sw->clrValue, 0x445566u);
}

}  // namespace
}  // namespace nimbrel
