// The pad picture: the mark map's rules, the ring cells and the preview
// painted over the marked pixels.
#include <gtest/gtest.h>

#include "keyboard_fixture.h"
#include "ui/keyboard/pad_mark_dlg.h"

namespace nimbrel {
namespace {

// PadSkin writes a pad picture, pad_nr.png, and, unless with_mark is false, a mark map saved as
// PNG data under the name pd_mk.skn.
struct PadSkin {
  // A 40 x 30 black pad whose mark map has alpha `mark` over the ring
  // (rows 4..8) and 0 elsewhere; the mark map is `mark_w` wide.
  explicit PadSkin(int mark = 128, int mark_w = 40, bool with_mark = true) {
    test::SavePng(dir / "pad_nr.png", test::Solid(40, 30, QColor(0, 0, 0)));
    if (!with_mark) return;
    QImage m(mark_w, 30, QImage::Format_ARGB32);
    m.fill(Qt::transparent);
    // Only rows 4 to 8 get the mark alpha, across the whole mark width. Every other pixel stays
    // transparent.
    for (int y = 4; y < 9; ++y)
      for (int x = 0; x < mark_w; ++x) m.setPixel(x, y, qRgba(255, 255, 255, mark));
    m.save(QString::fromStdString((dir / "pd_mk.skn").string()), "PNG");
  }
  test::TempDir dir;
};

// SmallRing puts the ring corners at (6, 8) and (34, 24), with grid width 4 and the effect shown.
PadDescription SmallRing() {
  PadDescription pad;
  pad.ShowEffect = 1;
  pad.ptEft1 = {6, 8};
  pad.ptEft2 = {34, 24};
  pad.EftGridW = 4;
  return pad;
}

TEST(CPadMarkDlg, BundledPictureRingAndPreview) {
  test::WithApp app;
  test::BundledDevices dev;
  test::RecordingPrompts prompts;
  CPadMarkDlg dlg(test::BundledSkin(&prompts), nullptr);
  dlg.BuildPicture(dev.pad);
  EXPECT_TRUE(dlg.HasMarkMap());
  // The bundled pad gives 536 ring cells and a 510 × 400 picture.
  EXPECT_EQ(dlg.Ring().cells.size(), 536u);
  EXPECT_EQ(dlg.size(), QSize(510, 400));
  const QImage plain = dlg.Frame();
  PadPreviewSettings s;
  s.effect = 1;
  s.colours = {0x0000FF};
  dlg.SetPreview(s);
  const QPoint in_ring(200, 40);   // the top strip: 31..47
  const QPoint inside(250, 200);   // the pad's middle
  // The blue preview changes a pixel in the top strip but leaves the pad's middle as it was. No
  // message is shown.
  EXPECT_NE(dlg.Frame().pixel(in_ring), plain.pixel(in_ring));
  EXPECT_EQ(dlg.Frame().pixel(inside), plain.pixel(inside));
  EXPECT_TRUE(prompts.messages().empty());
}

TEST(CPadMarkDlg, HalfAlphaMarksBlendAtHalfStrength) {
  test::WithApp app;
  PadSkin skin(128);
  test::RecordingPrompts prompts;
  CPadMarkDlg dlg(test::SkinIn(skin.dir.path(), &prompts), nullptr);
  dlg.BuildPicture(SmallRing());
  PadPreviewSettings s;
  s.effect = 1;  // one constant colour
  s.colours = {0x0000FF};
  dlg.SetPreview(s);
  // Over black, a mark alpha of 128 gives about 255 × 128 / 255 = 128 in the red channel for
  // 0x0000FF. Green stays 0.
  const QRgb lit = dlg.Frame().pixel(20, 6);  // top strip, marked
  EXPECT_NEAR(qRed(lit), 128, 1);
  EXPECT_EQ(qGreen(lit), 0);
  // Row 2 is inside the strip but has mark alpha 0, and row 15 is off the ring, so both stay
  // black.
  EXPECT_EQ(qRed(dlg.Frame().pixel(20, 2)), 0);  // in the strip, not marked
  EXPECT_EQ(qRed(dlg.Frame().pixel(20, 15)), 0);  // off the ring
}

TEST(CPadMarkDlg, MarkMapOfAnotherSizeAsksToClose) {
  test::WithApp app;
  // A 41-wide mark map against the 40-wide picture requests a close, shows one message and keeps
  // no mark map.
  PadSkin skin(255, 41);
  test::RecordingPrompts prompts;
  CPadMarkDlg dlg(test::SkinIn(skin.dir.path(), &prompts), nullptr);
  bool closed = false;
  dlg.SetCloseRequest([&] { closed = true; });
  dlg.BuildPicture(SmallRing());
  EXPECT_TRUE(closed);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{"the size of pd_mk is not equals m_imgNormal"});
  EXPECT_FALSE(dlg.HasMarkMap());
}

TEST(CPadMarkDlg, MissingMarkMapSpeaksOnlyWhenTheEffectIsShown) {
  test::WithApp app;
  PadSkin skin(255, 40, false);
  // Without a mark map, a message appears only when ShowEffect is 1. The preview timer does not
  // start in either case.
  for (int show : {0, 1}) {
    test::RecordingPrompts prompts;
    CPadMarkDlg dlg(test::SkinIn(skin.dir.path(), &prompts), nullptr);
    PadDescription pad = SmallRing();
    pad.ShowEffect = show;
    dlg.BuildPicture(pad);
    EXPECT_EQ(prompts.texts().size(), static_cast<std::size_t>(show));
    PadPreviewSettings s;
    dlg.SetPreview(s);
    EXPECT_FALSE(dlg.TimerRunning());
  }
}

TEST(CPadMarkDlg, TooManyRingCellsAreCutAt820) {
  test::WithApp app;
  PadSkin skin;
  test::RecordingPrompts prompts;
  CPadMarkDlg dlg(test::SkinIn(skin.dir.path(), &prompts), nullptr);
  PadDescription pad = SmallRing();
  pad.ptEft1 = {10, 10};
  // The corner (700, 700) lies far outside the 40 × 30 picture, so the ring count is cut at 820
  // and one message is shown.
  pad.ptEft2 = {700, 700};
  dlg.BuildPicture(pad);
  EXPECT_EQ(dlg.Ring().cells.size(), 820u);
  EXPECT_EQ(dlg.Preview().CellCount(), 820);
  EXPECT_EQ(prompts.texts(), std::vector<std::string>{"m_nGridNum over"});
  PadPreviewSettings s;
  s.effect = 0;
  dlg.SetPreview(s);  // cells off the picture are skipped
  dlg.Tick();
}

TEST(CPadMarkDlg, TimerRunsOnlyWhileShownAndNotFrozen) {
  test::WithApp app;
  PadSkin skin;
  test::RecordingPrompts prompts;
  test::RecordingOwner owner;
  auto* dlg = new CPadMarkDlg(test::SkinIn(skin.dir.path(), &prompts), &owner);
  dlg->BuildPicture(SmallRing());
  PadPreviewSettings s;
  s.effect = 0;
  dlg->SetPreview(s);
  // The timer runs only once a preview is set, the owner is shown and the picture is not frozen.
  // Freezing or hiding the owner stops it.
  EXPECT_FALSE(dlg->TimerRunning());
  owner.show();
  EXPECT_TRUE(dlg->TimerRunning());
  dlg->SetFreeze(true);
  EXPECT_FALSE(dlg->TimerRunning());
  dlg->SetFreeze(false);
  owner.hide();
  EXPECT_FALSE(dlg->TimerRunning());
}

}  // namespace
}  // namespace nimbrel
