// The keyboard picture: its cells, hit testing, clicks and the rubber band,
// painting in both frame styles and draw types, and the preview's timer.
#include <gtest/gtest.h>

#include <QPainter>

#include "keyboard_fixture.h"
#include "ui/keyboard/kb_color_dlg.h"

namespace nimbrel {
namespace {

using test::Message;
using test::SendMouse;

// ASCII codes of A, S, D and space, used as the cells' key ids.
constexpr int kA = 0x41, kS = 0x53, kD = 0x44, kSpace = 0x20;

// A S D over a space bar, 60 x 40.
std::vector<KeyCell> SmallCells() {
  std::vector<KeyCell> c(4);
  // Each cell gives alpha 200, a key id and a rectangle as left, top, right, bottom.
  c[0] = {0, 200, 0, kA, {0, 0, 20, 20}};
  c[1] = {0, 200, 0, kS, {20, 0, 40, 20}};
  c[2] = {0, 200, 0, kD, {40, 0, 60, 20}};
  c[3] = {0, 200, 0, kSpace, {0, 20, 60, 40}};
  return c;
}

// SmallPicture shows those four cells as a 60 × 40 picture in a 100 × 100 owner. A seeded random
// source makes previews repeat, and the options select the filled frame style, hover colour
// 0x00FFFF and 4 effect keys.
struct SmallPicture : test::WithApp {
  explicit SmallPicture(const std::filesystem::path& skin = {}) {
    owner.resize(100, 100);
    // An empty path uses the fixture's own empty folder, so no keyimg.png is found.
    dlg = new CKBColorDlg(test::SkinIn(skin.empty() ? dir.path() : skin, &prompts), &owner,
                          std::make_unique<KbSeededRandom>(1));
    dlg->resize(60, 40);
    dlg->SetOptions(0, 1, 0x00FFFF, 4);
    dlg->SetCells(SmallCells(), 4);
  }
  void Click(QPoint p) {
    SendMouse(dlg, QEvent::MouseButtonPress, p);
    SendMouse(dlg, QEvent::MouseButtonRelease, p, Qt::NoButton);
    // Delivers the messages the picture posts to the owner.
    test::Pump();
  }
  void Band(QPoint from, QPoint to) {
    SendMouse(dlg, QEvent::MouseButtonPress, from);
    // One move between press and release is enough to draw a band.
    SendMouse(dlg, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(dlg, QEvent::MouseButtonRelease, to, Qt::NoButton);
    test::Pump();
  }
  QImage Render() const {
    QImage img(60, 40, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent lets tests read alpha 0 wherever nothing was painted.
    img.fill(Qt::transparent);
    dlg->Render(img);
    return img;
  }
  test::TempDir dir;
  test::RecordingPrompts prompts;
  test::RecordingOwner owner;
  CKBColorDlg* dlg;
};

TEST(CKBColorDlg, CellsFromTheBundledKeyboard) {
  test::WithApp app;
  test::BundledDevices dev;
  test::RecordingPrompts prompts;
  CKBColorDlg dlg(test::BundledSkin(&prompts), nullptr);
  dlg.FillFromDescription(dev.kb);
  // The bundled layout gives 104 cells in a 674 × 185 picture, and a key id not in the layout
  // finds -1.
  EXPECT_EQ(dlg.KeyCount(), 104);
  EXPECT_EQ(dlg.size(), QSize(674, 185));
  EXPECT_EQ(dlg.Cell(0).key_id, 27);
  EXPECT_EQ(dlg.Cell(0).alpha, 200);
  EXPECT_EQ(dlg.Cell(70).key_id, 13);    // the main Enter
  EXPECT_EQ(dlg.Cell(90).key_id, 253);   // the keypad Enter
  EXPECT_EQ(dlg.Cell(74).key_id, 0xA0);  // left Shift
  EXPECT_EQ(dlg.Cell(96).key_id, 250);   // Fn
  EXPECT_EQ(dlg.FindKeyCell(0x41), 59);
  EXPECT_EQ(dlg.FindKeyCell(0x99), -1);
  EXPECT_EQ(dlg.HitTestKey(7, 5), 0);
  EXPECT_TRUE(prompts.messages().empty());
}

TEST(CKBColorDlg, HitTestEdgesAndThePathKey) {
  SmallPicture f;
  struct Case {
    int x, y, cell;
  };
  // Rectangles include their left and top and exclude their right and bottom. So (19, 19) is cell
  // 0, (20, 0) is cell 1, and x 60 or -1 hits nothing.
  for (const Case& c : {Case{0, 0, 0}, Case{19, 19, 0}, Case{20, 0, 1}, Case{59, 39, 3}, Case{60, 0, -1},
                        Case{-1, 5, -1}})
    EXPECT_EQ(f.dlg->HitTestKey(c.x, c.y), c.cell) << c.x << "," << c.y;
  f.dlg->SetKeyPath(1, {{20, 0}, {40, 0}});  // two points: still a rectangle
  EXPECT_EQ(f.dlg->HitTestKey(39, 19), 1);
  // Three distinct points replace cell 1's rectangle. (22, 2) lies in the triangle, while (39, 19)
  // is inside the old rectangle but outside it.
  f.dlg->SetKeyPath(1, {{20, 0}, {40, 0}, {20, 20}, {20, 0}});  // a triangle
  EXPECT_EQ(f.dlg->HitTestKey(22, 2), 1);
  EXPECT_EQ(f.dlg->HitTestKey(39, 19), -1);
  // The dropped path leaves cell 1's triangle in place.
  f.dlg->SetKeyPath(150, {{0, 0}, {1, 0}, {0, 1}});  // out of range: nothing
  EXPECT_EQ(f.dlg->HitTestKey(22, 2), 1);
}

TEST(CKBColorDlg, SetKeyColourAndFrameIndexRules) {
  SmallPicture f;
  f.dlg->SetKeyColour(150, 0x123456);  // above 149: nothing
  f.dlg->SetKeyColour(-1, 0x123456);   // no selected key: nothing
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.dlg->Cell(i).colour, 0u);
  // Index -1 means the selected key, so once cell 2 is selected both the colour and the frame land
  // there.
  f.dlg->SetSelectedKey(2);
  f.dlg->SetKeyColour(-1, 0x123456);
  f.dlg->SetKeyFrame(-1, 1);
  EXPECT_EQ(f.dlg->Cell(2).colour, 0x123456u);
  EXPECT_EQ(f.dlg->Cell(2).frame, 1);
}

TEST(CKBColorDlg, ClicksPostTheKeyAndTheGapPostsNothing) {
  SmallPicture f;
  // (25, 5) is inside S, cell 1. The click selects it and posts its index as wParam, with lParam
  // 0.
  f.Click({25, 5});
  EXPECT_EQ(f.owner.Of(msg::kKbKeyClicked), (std::vector<Message>{{msg::kKbKeyClicked, 1, 0}}));
  EXPECT_EQ(f.dlg->SelectedKey(), 1);
  f.dlg->SetCells({SmallCells()[0], SmallCells()[1]}, 2);
  f.Click({50, 30});  // no key there now
  EXPECT_EQ(f.owner.Of(msg::kKbKeyClicked).size(), 1u);
  EXPECT_EQ(f.dlg->SelectedKey(), -1);
}

TEST(CKBColorDlg, EditModeClickReachesTheFunctionPickerHook) {
  SmallPicture f;
  int picked = -1;
  f.dlg->SetEditClickHook([&](int cell) { picked = cell; });
  f.dlg->SetMode(CKBColorDlg::kEditMode);
  f.dlg->SetBandAllowed(true);  // no band in edit mode
  // (45, 5) is inside D, so the hook gets cell 2.
  f.Click({45, 5});
  EXPECT_EQ(picked, 2);
  f.dlg->SetMode(CKBColorDlg::kColourMode);
  picked = -1;
  // In colour mode the hook is not called.
  f.Click({45, 5});
  EXPECT_EQ(picked, -1);
}

TEST(CKBColorDlg, RubberBandSelectsByCorners) {
  SmallPicture f;
  f.dlg->SetBandAllowed(true);
  // Over the corner A and S share, and the space bar's top-left corner.
  f.Band({5, 5}, {30, 25});
  // Each band posts one kKbKeysSelected message.
  EXPECT_EQ(f.owner.Of(msg::kKbKeysSelected).size(), 1u);
  EXPECT_EQ(f.dlg->SelectedList(), (std::vector<int>{0, 1}));
  f.Band({0, 5}, {30, 25});
  EXPECT_EQ(f.dlg->SelectedList(), (std::vector<int>{0, 1, 3}));
  // Wholly inside the space bar and wider than cell 0: an empty selection.
  f.Band({2, 25}, {58, 38});
  // The band holds no corner, yet it still posts the third selection message.
  EXPECT_EQ(f.owner.Of(msg::kKbKeysSelected).size(), 3u);
  EXPECT_TRUE(f.dlg->SelectedList().empty());
  // Not wider than cell 0: a click at the release point.
  f.Band({2, 2}, {22, 8});
  EXPECT_EQ(f.owner.Of(msg::kKbKeysSelected).size(), 3u);
  EXPECT_EQ(f.owner.Of(msg::kKbKeyClicked).back().wParam, 1u);
}

TEST(CKBColorDlg, FrameStylesPaintTheirAlphas) {
  SmallPicture f;  // no keyimg.png in the skin: only the cells
  f.dlg->SetKeyColour(0, 0x0000FF);
  f.dlg->SetOptions(0, 0, 0, 4);  // inset style, alpha 200
  QImage img = f.Render();
  EXPECT_EQ(qAlpha(img.pixel(10, 10)), 200);
  EXPECT_EQ(qAlpha(img.pixel(1, 10)), 150);  // 200 - 50
  EXPECT_EQ(qAlpha(img.pixel(0, 10)), 100);  // 150 - 50
  EXPECT_EQ(qAlpha(img.pixel(19, 10)), 100);
  f.dlg->SetOptions(0, 1, 0, 4);  // filled style: grey frame
  img = f.Render();
  // Pixels are unpremultiplied so the channels read as drawn, not scaled down by alpha 200.
  const QRgb frame = qUnpremultiply(img.pixel(0, 0));
  EXPECT_EQ(qAlpha(frame), 200);
  EXPECT_NEAR(qGreen(frame), 0xC8, 1);
  const QRgb fill = qUnpremultiply(img.pixel(10, 10));
  EXPECT_EQ(qAlpha(fill), 200);
  // Colour 0x0000FF comes out red, so the low byte is red.
  EXPECT_NEAR(qRed(fill), 255, 1);
  EXPECT_EQ(qGreen(fill), 0);
  EXPECT_EQ(qAlpha(img.pixel(25, 10)), 0);  // no colour: nothing drawn
}

TEST(CKBColorDlg, DrawType1LetsColoursShineThroughTheImage) {
  test::TempDir skin;
  // A half-transparent black keyimg.png is drawn with the cells.
  test::SavePng(skin / "keyimg.png", test::Solid(60, 40, QColor(0, 0, 0, 128)));
  SmallPicture f(skin.path());
  f.dlg->SetKeyColour(0, 0x0000FF);
  f.dlg->SetCells([] {
    auto c = SmallCells();
    c[0].alpha = 255;
    c[0].colour = 0x0000FF;
    return c;
  }(), 4);
  f.dlg->SetOptions(0, 1, 0, 4);
  EXPECT_EQ(qRed(f.Render().pixel(10, 10)), 255);  // over the image
  // Only the draw type changes between the two renders, so the fall in red comes from the order of
  // the layers alone.
  f.dlg->SetOptions(1, 1, 0, 4);
  const QRgb under = f.Render().pixel(10, 10);
  EXPECT_NEAR(qRed(under), 127, 1);  // the image's half-black drawn on top
}

TEST(CKBColorDlg, EditModeOutlinesAndHover) {
  SmallPicture f;
  f.dlg->SetMode(CKBColorDlg::kEditMode);
  f.dlg->SetKeyFrame(0, 1);
  f.dlg->SetHoverKey(2);
  const QImage img = f.Render();
  // The alpha is masked off. Cell 0's frame is read at its left edge and the hovered cell 2 at its
  // own.
  EXPECT_EQ(QColor(img.pixel(0, 5)).rgb() & 0xFFFFFF, 0xFF0000u);   // frame colour 0x0000FF is red
  EXPECT_EQ(QColor(img.pixel(40, 5)).rgb() & 0xFFFFFF, 0xFFFF00u);  // hover 0x00FFFF
  EXPECT_EQ(qAlpha(img.pixel(10, 10)), 0);
}

TEST(CKBColorDlg, PreviewStartsOnlyUpTo140EffectKeysAndTimerFollowsVisibility) {
  SmallPicture f;
  KbPreviewDescriptor d;
  d.kind = 23;
  d.colour = 0x00FF00;
  d.alpha = 100;
  f.dlg->SetOptions(0, 1, 0, 141);
  // 141 effect keys is above the limit of 140, so the preview refuses to start and leaves the
  // cells alone.
  EXPECT_FALSE(f.dlg->SetPreview(d));
  EXPECT_EQ(f.dlg->Cell(0).colour, 0u);
  f.dlg->SetOptions(0, 1, 0, 4);
  ASSERT_TRUE(f.dlg->SetPreview(d));
  // The space bar, cell 3, takes the preview colour.
  EXPECT_EQ(f.dlg->Cell(3).colour, 0x00FF00u);
  EXPECT_FALSE(f.dlg->TimerRunning());  // interval 0
  d.kind = 2;
  d.interval = 30;
  d.colours = {0x0000FF, 0x00FF00};
  f.dlg->SetPreview(d);
  EXPECT_FALSE(f.dlg->TimerRunning());  // not shown yet
  f.owner.show();
  // Showing the owner starts the timer. Freezing or hiding stops it, and unfreezing restarts it.
  EXPECT_TRUE(f.dlg->TimerRunning());
  f.dlg->SetFreeze(true);
  EXPECT_FALSE(f.dlg->TimerRunning());
  const Colour before = f.dlg->Cell(0).colour;
  f.dlg->Tick();  // frozen: nothing moves
  EXPECT_EQ(f.dlg->Cell(0).colour, before);
  f.dlg->SetFreeze(false);
  EXPECT_TRUE(f.dlg->TimerRunning());
  f.owner.hide();
  EXPECT_FALSE(f.dlg->TimerRunning());
}

TEST(CKBColorDlg, TypedKeysReachTheNextFrame) {
  SmallPicture f;
  KbPreviewSettings s;
  s.effect = 24;
  s.colour = 0x0000FF;
  KbSeededRandom rng(1);
  ASSERT_TRUE(f.dlg->SetPreview(*BuildKbPreview(s, rng)));
  // Effect 24 makes the picture take typed keys.
  EXPECT_TRUE(f.dlg->CapturesKeys());
  f.dlg->OnKeyPressed(kD);
  // Pressing D raises cell 2 to alpha 80 straight away.
  EXPECT_EQ(f.dlg->Cell(2).alpha, 80);  // shown at the next frame
  f.dlg->Tick();
  // One Tick later cell 2 is down to alpha 10.
  EXPECT_EQ(f.dlg->Cell(2).alpha, 10);
  // A storm of typed keys while kind 19 and kind 20 run.
  for (int kind : {19, 20}) {
    s.effect = kind;
    ASSERT_TRUE(f.dlg->SetPreview(*BuildKbPreview(s, rng)));
    for (int i = 0; i < 500; ++i) {
      // The loop makes 500 presses of A, S and key 16, which no cell carries, with a Tick every
      // seventh press. It only has to run through.
      f.dlg->OnKeyPressed((i % 3 == 0) ? kA : (i % 3 == 1) ? kS : 16);
      if (i % 7 == 0) f.dlg->Tick();
    }
  }
}

}  // namespace
}  // namespace nimbrel

namespace nimbrel {
namespace {

// Descriptions the picture must take without harm.
TEST(CKBColorDlg, BadDescriptions) {
  test::WithApp app;
  test::RecordingPrompts prompts;
  struct Case {
    const char* what;
    int keys;
    Rect rc;  // every key's rectangle
  };
  // Every key in a case shares one rectangle. The cases are no keys, more than 140 keys, keys
  // beyond the 674 × 185 picture, and keys that all overlap.
  for (const Case& c : {Case{"no keys", 0, {0, 0, 10, 10}}, Case{"150 keys", 150, {0, 0, 10, 10}},
                        Case{"outside the picture", 104, {700, 200, 760, 260}},
                        Case{"overlapping", 104, {10, 10, 60, 60}}}) {
    KeyboardDescription kb;
    kb.nKeyNum = c.keys;
    kb.MaxEftKeyIndex = c.keys;
    kb.rcKB = {0, 0, 674, 185};
    for (int i = 0; i < c.keys; ++i) {
      kb.g_defKEY[static_cast<std::size_t>(i)].FunID = 0x020000A0;
      // Key ids cycle through 0x30 to 0x61.
      kb.g_defKEY[static_cast<std::size_t>(i)].Key1 = static_cast<std::uint8_t>(0x30 + i % 50);
      kb.g_defKEY[static_cast<std::size_t>(i)].rcKey.set(c.rc);
    }
    kb.UnRectKey.nKey = 3;
    kb.UnRectKey.points = {{0, 0}, {5, 5}};  // two points: stays a rectangle
    CKBColorDlg dlg(test::BundledSkin(&prompts), nullptr, std::make_unique<KbSeededRandom>(1));
    dlg.FillFromDescription(kb);
    EXPECT_EQ(dlg.KeyCount(), c.keys) << c.what;
    // Hit testing reaches cells even outside the picture.
    EXPECT_EQ(dlg.HitTestKey(c.rc.left, c.rc.top), c.keys > 0 ? 0 : -1) << c.what;  // the lowest cell wins
    KbPreviewSettings s;
    s.effect = 20;
    KbSeededRandom rng(1);
    const bool started = dlg.SetPreview(*BuildKbPreview(s, rng));
    // The preview starts only with 140 keys or fewer.
    EXPECT_EQ(started, c.keys <= 140) << c.what;
    // Typing, ticking and rendering must go through in every case, with no further checks.
    for (int i = 0; i < 30; ++i) {
      dlg.OnKeyPressed(0x30 + i % 50);
      dlg.Tick();
    }
    QImage img(dlg.size(), QImage::Format_ARGB32_Premultiplied);
    dlg.Render(img);
  }
}

TEST(CKBColorDlg, KeyboardImageOfAnotherAspectIsStretchedOverThePicture) {
  test::TempDir skin;
  test::SavePng(skin / "keyimg.png", test::Solid(30, 40, QColor(0, 0, 255)));
  SmallPicture f(skin.path());
  const QImage img = f.Render();
  // The 30 × 40 image is stretched to 60 × 40, so the opposite corners show the same pure blue.
  EXPECT_EQ(img.pixel(59, 0), img.pixel(0, 39));
  EXPECT_EQ(qBlue(img.pixel(59, 0)), 255);
}

}  // namespace
}  // namespace nimbrel
