// The pop-ups: the message pop-up's modes and checks, the progress pop-up's
// position rule and its always closing, the notification's fading, the value
// pop-up; each with the bundled skins, and with a skin folder missing the
// background.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ui/popups/msg_dlg.h"
#include "ui/popups/notify_dlg.h"
#include "ui/popups/progress_dlg.h"
#include "ui/popups/query_dlg.h"
#include "window_fixture.h"

namespace nimbrel {
namespace {

class PopupTest : public ::testing::Test {
 protected:
  test::WindowProgram program;
  UiServices& s = program.dlg().services();
};

TEST_F(PopupTest, TextInputEmptyOkIsCancel) {
  CMsgDlg d(s, nullptr, CMsgDlg::kTextInput, "Name");
  d.show();
  d.Ok();
  EXPECT_EQ(d.result(), kPopupCancel);
}

TEST_F(PopupTest, TextInputCutsAtARefusedCharacter) {
  CMsgDlg d(s, nullptr, CMsgDlg::kTextInput, "Name");
  d.Edit()->setText("ab");
  EXPECT_TRUE(d.Hint().isEmpty());
  d.Edit()->setText("ab.c");
  EXPECT_EQ(d.Edit()->text(), "ab");
  EXPECT_EQ(d.Hint().toStdString(), s.Text("tc_tips2"));
  EXPECT_FALSE(d.Hint().isEmpty());
  // Past the 49th character too, and the full-width ones.
  d.Edit()->setText(QString(60, 'x') + "/");
  EXPECT_EQ(d.Edit()->text(), QString(60, 'x'));
  d.Edit()->setText(QStringLiteral("a\uFF01b"));
  EXPECT_EQ(d.Edit()->text(), "a");
}

TEST_F(PopupTest, NumberInputReadsLeadingDigits) {
  struct {
    const char* text;
    int number;
  } cases[] = {{"250", 250}, {"", 0}, {"99999999999", 0x7FFFFFFF}};
  for (const auto& c : cases) {
    CMsgDlg d(s, nullptr, CMsgDlg::kNumberInput, "N");
    d.Edit()->setText(c.text);
    d.Ok();
    EXPECT_EQ(d.nNumber, c.number) << c.text;
  }
}

TEST_F(PopupTest, KeyCaptureWithModifierBoxes) {
  CMsgDlg d(s, nullptr, CMsgDlg::kKeyCapture, "Key");
  d.bComboRec = true;
  d.Prepare();
  ASSERT_NE(d.ModifierBox(1), nullptr);
  d.CaptureKey(0, true);  // forget what an earlier test pressed
  d.CaptureKey(162, false);  // Ctrl: ignored with the boxes
  EXPECT_TRUE(d.capture().empty());
  d.ModifierBox(1)->SetChecked(true);  // the Ctrl box
  d.CaptureKey(65, false);
  d.Ok();
  EXPECT_EQ(d.capture().modifiers, 0x01);
  EXPECT_EQ(d.capture().key1, 65);
  EXPECT_EQ(d.Edit()->text(), "A");
}

TEST_F(PopupTest, MissingBackgroundIsACancel) {
  test::TempDir empty;
  UiServices other = s;
  other.skin.default_dir = empty.path();
  other.skin.skin_dir = empty.path();
  CMsgDlg d(other, nullptr, CMsgDlg::kQuery, "Sure?");
  EXPECT_EQ(d.Run(), kPopupCancel);  // returns at once, nothing shown
  std::array<QString, 2> labels{"A", "B"};
  int values[2] = {5, 6};
  EXPECT_EQ(AskValues(other, nullptr, labels, 2, values), kPopupCancel);
  EXPECT_EQ(values[0], 5);
}

TEST_F(PopupTest, ProgressPositionOutOfRangeShowsTheMinimum) {
  CProgressDlg p(s.skin, nullptr, "Applying");
  ASSERT_TRUE(p.built());
  p.SetPos(40);
  EXPECT_EQ(p.m_iPos, 40);
  p.SetPos(150);
  EXPECT_EQ(p.m_iPos, 0);
  p.SetPos(-1);
  EXPECT_EQ(p.m_iPos, 0);
}

TEST_F(PopupTest, ProgressEndedBeforeItRanDoesNotOpen) {
  CProgressDlg p(s.skin, nullptr, "Applying");
  p.Finished();
  EXPECT_EQ(p.Run(), kPopupCancel);  // returns at once instead of waiting
}

TEST_F(PopupTest, ProgressClosesOnTheApplysDoneEvent) {
  CProgressDlg p(s.skin, nullptr, "Applying");
  QtEventSink sink(&p);
  sink.Post(ApplyProgress{70});
  sink.Post(ApplyDone{});
  EXPECT_EQ(p.Run(), kPopupOk);
  EXPECT_EQ(p.m_iPos, 70);
}

TEST_F(PopupTest, NotificationFadesAndRestarts) {
  CNotifyDlg n(s.skin);
  n.ShowNotify("DPI-1", "800", "", "Mode 1");
  EXPECT_TRUE(n.isVisible());
  EXPECT_EQ(n.Alpha(), 200);
  EXPECT_TRUE(n.Holding());
  for (int i = 0; i < 5; ++i) n.FadeStep();
  EXPECT_EQ(n.Alpha(), 150);
  n.ShowNotify("DPI-2", "1600", "", "Mode 1");  // a new one while fading
  EXPECT_EQ(n.Alpha(), 200);
  EXPECT_TRUE(n.Holding());
  EXPECT_FALSE(n.Fading());
  int steps = 0;
  while (n.isVisible() && steps < 100) {
    n.FadeStep();
    ++steps;
  }
  EXPECT_EQ(steps, 19);  // the last visible step is alpha 20
  EXPECT_FALSE(n.isVisible());
  EXPECT_FALSE(n.Holding());
}

TEST_F(PopupTest, NotificationWithoutItsPicture) {
  test::TempDir empty;
  SkinContext ctx = s.skin;
  ctx.default_dir = empty.path();
  CNotifyDlg n(ctx);
  EXPECT_EQ(n.size(), QSize(180, 180));
}

TEST_F(PopupTest, QueryValues) {
  CQueryDlg q(s, nullptr, {"X", "Y"}, {4, -2}, 2);
  EXPECT_EQ(q.Field(0)->text(), "4");
  EXPECT_EQ(q.Field(1)->text(), "-2");
  q.Field(0)->setText("12");
  q.Field(1)->setText("-7");
  q.Ok();
  EXPECT_EQ(q.Values()[0], 12);
  EXPECT_EQ(q.Values()[1], -7);
  EXPECT_EQ(AskValues(s, nullptr, {"A", ""}, 1, nullptr), kPopupCancel);
}

}  // namespace
}  // namespace nimbrel
