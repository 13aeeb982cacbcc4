// The count pop-up the macro editor opens for a scroll or move step.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "mouse_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/mouse/temp_dlg.h"

namespace nimbrel {
namespace {

// Each test gets the full page services plus a plain parent widget for the pop-up.
class CountPopup : public ::testing::Test, public test::MousePages {
 protected:
  QWidget main;
};

TEST_F(CountPopup, OffersTheDirectionsOfItsKind) {
  struct Case {
    int kind;
    std::vector<std::int32_t> values;
  };
  // Scroll offers two direction values and move offers four. The first of each list starts
  // selected, the caption is not empty and the count field starts at "1".
  for (const Case& c : {Case{CTempDlg::kScroll, {245, 246}}, Case{CTempDlg::kMove, {249, 250, 247, 248}}}) {
    CTempDlg dlg(services, &main, c.kind, "title");
    ASSERT_TRUE(dlg.HasBackground());
    std::vector<std::int32_t> values;
    for (const ComboItem& i : dlg.DropDown()->Items(0)) values.push_back(i.value);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(dlg.SelectedValue(), c.values.front());
    EXPECT_EQ(dlg.CountField()->text(), "1");
    EXPECT_FALSE(dlg.DropDown()->Caption().isEmpty());
  }
}

// Up to 127 is taken, and an empty field counts as 0. Above 127, OnOk returns false, shows one
// message, leaves the dialog result at 0 and the count at its initial 1.
TEST_F(CountPopup, CountsAbove127AreRefusedAndThePopupStays) {
  struct Case {
    const char* text;
    bool accepted;
    int count;
  };
  for (const Case& c : {Case{"127", true, 127}, Case{"0", true, 0}, Case{"", true, 0}, Case{"128", false, 1},
                        Case{"999", false, 1}}) {
    SCOPED_TRACE(c.text);
    rig.prompts.Clear();
    CTempDlg dlg(services, &main, CTempDlg::kMove, "title");
    dlg.CountField()->setText(c.text);
    EXPECT_EQ(dlg.OnOk(), c.accepted);
    EXPECT_EQ(dlg.result(), c.accepted ? QDialog::Accepted : 0);
    EXPECT_EQ(dlg.Count(), c.count);
    EXPECT_EQ(rig.prompts.texts(), c.accepted ? std::vector<std::string>{}
                                              : std::vector<std::string>{"Invalid value. 0~127"});
  }
}

// A skin folder with nothing in it leaves the pop-up without its background, and exec then returns
// Rejected with no input.
TEST_F(CountPopup, WithoutItsBackgroundItCancelsAtOnce) {
  test::TempDir empty;
  services.skin.skin_dir = empty.path();
  CTempDlg dlg(services, &main, CTempDlg::kScroll, "title");
  EXPECT_FALSE(dlg.HasBackground());
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace nimbrel
