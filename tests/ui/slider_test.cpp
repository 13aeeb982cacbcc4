// Slider arithmetic, dragging and bar clicks.
#include <gtest/gtest.h>

#include <array>

#include "descriptions/global_settings.h"
#include "ui/controls/png_slider.h"
#include "ui_fixture.h"

namespace nimbrel {
namespace {

using test::Message;
using test::RecordingOwner;
using test::RecordingPrompts;

// average_scale_on_bar fills out with the centre offsets of count positions along a bar of the
// given length and thumb size, and returns how many it wrote. The first offset is thumb / 2 = 9
// and the step is (185 - 18) / 10 = 16.7, truncated at each position: 25.7 gives 25 and 42.4 gives
// 42.
TEST(SliderScale, AverageScaleOnBar) {
  RecordingPrompts prompts;
  std::array<int, 250> out{};
  ASSERT_EQ(average_scale_on_bar(185, 18, 11, out, &prompts), 11);
  // 175, not 176: the sum is rounded to single precision at every step.
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 11),
            (std::vector<int>{9, 25, 42, 59, 75, 92, 109, 125, 142, 159, 175}));
  // A single position sits at margin / 2 (no division by zero).
  out[0] = -1;
  // With one position there is no step to divide by, so the offset is 18 / 2.
  EXPECT_EQ(average_scale_on_bar(185, 18, 1, out, &prompts), 1);
  EXPECT_EQ(out[0], 9);
  // A count of zero writes nothing, returns 0 and raises no prompt.
  EXPECT_EQ(average_scale_on_bar(185, 18, 0, out, &prompts), 0);
  EXPECT_TRUE(prompts.messages().empty());
  // A bar too short for its positions.
  EXPECT_EQ(average_scale_on_bar(10, 18, 3, out, &prompts), 3);
  // The 10-pixel bar is shorter than the 18-pixel thumb, so the call warns once but still returns
  // all 3 positions.
  EXPECT_EQ(prompts.messages(), (std::vector<test::RecordedMessage>{{"Warning", "Scale num too much"}}));
  // Never writes past the output.
  std::array<int, 2> small{};
  // The count is capped at the output's size, 2 here, and a null prompts pointer is accepted.
  EXPECT_EQ(average_scale_on_bar(185, 18, 11, small, nullptr), 2);
}

// NearestScalePos(offset, length, minimum, maximum, scale) maps a pixel offset to a position value
// that counts from the minimum.
TEST(SliderScale, NearestPosition) {
  const std::vector<int> scale{9, 25, 41};
  struct Case {
    int offset;
    int expected;
  };
  // With scale positions: closest wins; exactly midway picks the later one.
  for (const Case& c : {Case{0, 1}, Case{16, 1}, Case{17, 2}, Case{18, 2}, Case{33, 3}, Case{500, 3}}) {
    // Offset 17 is 8 from both 9 and 25 and picks 25, which is value 2. Offset 33 lies midway
    // between 25 and 41 and picks 41. Offsets past the end stay on the last value.
    EXPECT_EQ(NearestScalePos(c.offset, 50, 1, 3, scale), c.expected) << c.offset;
  }
  // Even spacing: length 100, range 0..4, step 25.
  for (const Case& c : {Case{0, 0}, Case{12, 0}, Case{13, 1}, Case{37, 1}, Case{38, 2}, Case{100, 4},
                        Case{-5, 0}, Case{140, 4}}) {
    // With no scale the step is length / (maximum - minimum) = 25, so 12 rounds to 0 and 13 to 1.
    // Offsets below 0 or past 100 clamp to 0 and 4.
    EXPECT_EQ(NearestScalePos(c.offset, 100, 0, 4, {}), c.expected) << c.offset;
  }
  // A single position (maximum = minimum) or no length: always the minimum.
  EXPECT_EQ(NearestScalePos(60, 100, 3, 3, {}), 3);
  // With zero length the offset is ignored and the minimum 1 comes back.
  EXPECT_EQ(NearestScalePos(60, 0, 1, 5, {}), 1);
}

// Each slider test starts from a shown 185 × 18 bar in the owner. It has range 1 to 11, eleven
// scale offsets from 9 to 175, an 18 × 18 thumb and id 148, and it sits on position 1.
class SliderTest : public ::testing::Test, protected test::WithApp {
 protected:
  void SetUp() override {
    test::App();
    owner.show();
    bar = new CPngSliderBar(&owner);
    bar->setGeometry(10, 10, 185, 18);
    bar->SetBarImages(test::Solid(185, 18, Qt::darkGray), test::Solid(185, 18, Qt::blue));
    // The id comes back as the lParam of every message the owner records from this bar.
    bar->nSliderId = 148;
    bar->SetRange(1, 11);
    std::array<int, 11> scale{};
    // The scale count must match the range, 11 positions for 1 to 11, or SetScalePos warns.
    average_scale_on_bar(185, 18, 11, scale, &prompts);
    bar->SetScalePos(scale, &prompts);
    bar->SetThumbImage(test::Solid(18, 18, Qt::white));
    // Set so that dragging reports kSliderMoving as well as the final kSliderValue, since the drag
    // tests check both.
    bar->Thumb().bTrackMsg = true;
    bar->show();
    // Position 1 puts the thumb centre at 9 and its left edge at x 0. SetPosAndValueTable sees
    // only one message, which shows this call records nothing.
    bar->SetPos(1, false);
    // Delivers anything posted during setup before the tests count messages.
    test::Pump();
  }
  // Values and Moving keep only the recorded messages of one type, in the order they arrived.
  std::vector<Message> Values() { return owner.Of(msg::kSliderValue); }
  std::vector<Message> Moving() { return owner.Of(msg::kSliderMoving); }
  // Press on the thumb, move by each step along the bar (global
  // coordinates, as the thumb moves under the mouse), release.
  void Drag(std::initializer_list<int> steps) {
    QWidget* thumb = &bar->Thumb();
    // The press lands on the thumb's centre, kept as a global point.
    QPoint global = thumb->mapToGlobal(QPoint(9, 9));
    test::SendMouse(thumb, QEvent::MouseButtonPress, thumb->mapFromGlobal(global));
    for (int dx : steps) {
      // The steps add up on the global point, and each is turned back into a local point. The
      // thumb moves under the cursor, so a fixed local point would drift.
      global += QPoint(dx, 0);
      test::SendMouse(thumb, QEvent::MouseMove, thumb->mapFromGlobal(global), Qt::LeftButton);
    }
    test::SendMouse(thumb, QEvent::MouseButtonRelease, thumb->mapFromGlobal(global), Qt::NoButton);
    // Delivers the value messages posted on release.
    test::Pump();
  }

  RecordingOwner owner;
  RecordingPrompts prompts;
  CPngSliderBar* bar = nullptr;
};

TEST_F(SliderTest, SetPosAndValueTable) {
  EXPECT_TRUE(prompts.messages().empty());
  // The table maps positions 1 to 11 onto the values 100 to 1100.
  const std::array<std::int32_t, 11> values{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100};
  bar->SetValueTable(values);
  // With a table, SetPos takes a value, not a position. The value 300 is entry 3, so the thumb's
  // left edge goes to 42 - 9 = 33, the fill reaches 43 and one message carries 300.
  bar->SetPos(300, true);
  test::Pump();
  EXPECT_EQ(bar->CurPos(), 3);
  EXPECT_EQ(bar->GetValue(), 300);
  EXPECT_EQ(bar->Thumb().x(), 42 - 9);
  EXPECT_EQ(bar->FillExtent(), 43);
  EXPECT_EQ(Values(), (std::vector<Message>{{msg::kSliderValue, 300, 148}}));
  // A value missing from the table leaves the thumb where it was.
  bar->SetPos(350, true);
  test::Pump();
  EXPECT_EQ(bar->CurPos(), 3);
  EXPECT_EQ(Values().size(), 1u);
}

TEST_F(SliderTest, ScaleCountMustMatchTheRange) {
  const std::array<int, 3> three{1, 2, 3};
  // Three scale positions against a range of 1 to 11 raise this exact warning.
  bar->SetScalePos(three, &prompts);
  EXPECT_EQ(prompts.messages(),
            (std::vector<test::RecordedMessage>{{"Warning", "CPngSlider::SetScalePos  dwScale and Range unmatch!"}}));
}

TEST_F(SliderTest, DraggingReportsMovesAndCommitsOnlyAChange) {
  Drag({20, 20});  // centre 9 -> 49: nearest 42 (position 3)
  EXPECT_EQ(bar->CurPos(), 3);
  // The first step lands at 29, nearest to 25, so the moves report 2 and then 3. Without a value
  // table the committed wParam is the position itself.
  EXPECT_EQ(Moving(), (std::vector<Message>{{msg::kSliderMoving, 2, 148}, {msg::kSliderMoving, 3, 148}}));
  EXPECT_EQ(Values(), (std::vector<Message>{{msg::kSliderValue, 3, 148}}));

  // Out and back to where it started: moves are reported, nothing is committed.
  owner.messages.clear();
  Drag({40, -40});
  EXPECT_EQ(bar->CurPos(), 3);
  EXPECT_FALSE(Moving().empty());
  EXPECT_TRUE(Values().empty());
}

TEST_F(SliderTest, DragIsClampedToTheBar) {
  // Moving 50 pixels left of position 1 pins the thumb at x 0, and the release stays on 1.
  Drag({-50});
  EXPECT_EQ(bar->Thumb().x(), 0);
  EXPECT_EQ(bar->CurPos(), 1);
  // Moving 500 pixels right ends on 11, and the thumb's right edge stays within the bar's 185.
  Drag({500});
  EXPECT_EQ(bar->CurPos(), 11);
  EXPECT_LE(bar->Thumb().x() + bar->Thumb().width(), 185);
}

TEST_F(SliderTest, BarClicks) {
  // Without bNotifyOnSet a click reports exactly once, even without a change.
  test::SendMouse(bar, QEvent::MouseButtonPress, {92, 9});
  test::SendMouse(bar, QEvent::MouseButtonRelease, {92, 9}, Qt::NoButton);
  test::SendMouse(bar, QEvent::MouseButtonPress, {93, 9});
  test::SendMouse(bar, QEvent::MouseButtonRelease, {93, 9}, Qt::NoButton);
  test::Pump();
  EXPECT_EQ(Values(), (std::vector<Message>{{msg::kSliderValue, 6, 148}, {msg::kSliderValue, 6, 148}}));
  EXPECT_EQ(bar->FillExtent(), 93);

  owner.messages.clear();
  // With bNotifyOnSet set, a release alone at 175, the last offset, moves the bar to 11 and
  // reports once.
  bar->bNotifyOnSet = true;
  test::SendMouse(bar, QEvent::MouseButtonRelease, {175, 9}, Qt::NoButton);
  test::Pump();
  EXPECT_EQ(Values(), (std::vector<Message>{{msg::kSliderValue, 11, 148}}));

  owner.messages.clear();
  // While bLocked is set the click is ignored: the position stays 11 and the owner records no
  // message of any type.
  bar->bLocked = true;
  test::SendMouse(bar, QEvent::MouseButtonRelease, {9, 9}, Qt::NoButton);
  test::Pump();
  EXPECT_EQ(bar->CurPos(), 11);
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(SliderTest, SinglePositionNeverDivides) {
  CPngSliderBar one(&owner);
  one.setGeometry(0, 0, 100, 18);
  // With both ends of the range at 4 there is no step between positions.
  one.SetRange(4, 4);
  one.SetThumbImage(test::Solid(18, 18, Qt::white));
  one.SetPos(4, false);
  EXPECT_EQ(one.CurPos(), 4);
  EXPECT_EQ(one.NearestPos(80), 4);
  one.SetPos(9, false);  // outside the range: the minimum
  EXPECT_EQ(one.CurPos(), 4);
  // With no value table the value equals the position.
  EXPECT_EQ(one.GetValue(), 4);
}

class SliderCreateTest : public ::testing::Test, protected test::WithApp {
 protected:
  void SetUp() override {
    test::App();
    // Each create test gets a fresh temporary skin folder, and the context that CreateSliderBar
    // reads points at it together with the fixture's settings and prompts.
    ctx.skin_dir = dir.path();
    ctx.settings = &settings;
    ctx.prompts = &prompts;
  }
  test::TempDir dir;
  GlobalSettings settings;
  RecordingPrompts prompts;
  SkinContext ctx;
  RecordingOwner owner;
};

TEST_F(SliderCreateTest, MissingImagesAreReported) {
  const QImage thumb = test::Solid(18, 18, Qt::white);
  // With no images at all the call fails with "Slider img is null". With only the thumb it looks
  // for bar.png in the skin folder and fails, naming the SkinPath of that file.
  EXPECT_EQ(CreateSliderBar(ctx, &owner, QImage(), QImage(), QImage(), 1, 5, 148, 0, QRect(0, 0, 185, 18)), nullptr);
  EXPECT_EQ(CreateSliderBar(ctx, &owner, QImage(), thumb, QImage(), 1, 5, 148, 0, QRect(0, 0, 185, 18)), nullptr);
  const auto messages = prompts.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], (test::RecordedMessage{"Error", "Slider img is null"}));
  EXPECT_EQ(messages[1].title, "Error");
  EXPECT_EQ(messages[1].text, "File not exist: " + SkinPath(dir.path(), "bar.png").string());

  // The bar alone is enough: a missing fill image is dropped.
  test::SavePng(dir.path() / "bar.png", test::Solid(185, 18, Qt::gray));
  // Once bar.png exists the bar is made with a 300 × 100 first image and no fill image. Its bar
  // image takes the rectangle's 170 × 18, it starts at the minimum 2, and thumb tracking is on.
  CPngSliderBar* bar = CreateSliderBar(ctx, &owner, test::Solid(300, 100, Qt::black), thumb, QImage(), 2, 6, 149,
                                       0, QRect(10, 20, 170, 18));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->HasFill());
  EXPECT_EQ(bar->CurPos(), 2);
  EXPECT_EQ(bar->BarImage().size(), QSize(170, 18));
  EXPECT_TRUE(bar->Thumb().bTrackMsg);
  EXPECT_EQ(bar->geometry(), QRect(10, 20, 170, 18));
}

}  // namespace
}  // namespace nimbrel
