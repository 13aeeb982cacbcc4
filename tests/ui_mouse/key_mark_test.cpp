// The mouse picture: key regions, the mark map's rules and the lighting
// preview blended through it.
#include <gtest/gtest.h>

#include "mouse_page_fixture.h"
#include "ui/controls/png_btn.h"
#include "ui/mouse/key_mark_dlg.h"

namespace nimbrel {
namespace {

using test::MousePages;
using test::Solid;

// Skin images are found by their content, so the opaque pictures go as
// BMP data under their usual names: quick to write even at 4000 x 4000.
void SavePng(const std::filesystem::path& path, const QImage& img) {
  // The temp skin folder starts empty, so the mouse subfolder is created first.
  std::filesystem::create_directories(path.parent_path());
  // Mark maps have alpha and go as PNG, while opaque pictures go as BMP data even under their .png
  // names.
  img.save(QString::fromStdString(path.string()), img.hasAlphaChannel() ? "PNG" : "BMP");
}

// A skin folder of our own with a w x h mouse picture and, when given, a
// mark map.
struct PictureRig : MousePages {
  test::TempDir skin;
  explicit PictureRig(int w, int h, std::optional<QImage> mark, int show_effect = 1)
      : MousePages([show_effect](GlobalSettings&, DeviceDescriptions& d) { d.Ms.ShowEffect = show_effect; }) {
    // Normal picture grey 100, pressed picture blue 200, second picture green 200, all opaque so
    // they are saved as BMP data.
    SavePng(skin.path() / "mouse" / "mouse_nr.png", Solid(w, h, QColor(100, 100, 100)).convertToFormat(QImage::Format_RGB32));
    SavePng(skin.path() / "mouse" / "mouse_dn.png", Solid(w, h, QColor(0, 0, 200)).convertToFormat(QImage::Format_RGB32));
    SavePng(skin.path() / "mouse" / "mouse2_nr.png", Solid(w, h, QColor(0, 200, 0)).convertToFormat(QImage::Format_RGB32));
    if (mark) SavePng(skin.path() / "mouse" / "ms_mk.skn", *mark);
    // Both the skin folder and the default folder point here, so no bundled picture can be used in
    // their place.
    services.skin.skin_dir = skin.path();
    services.skin.default_dir = skin.path();
  }
  std::unique_ptr<CKeyMarkDlg> Make() {
    // The close callback only counts requests, so tests can check that the page asked for the main
    // window to close.
    return std::make_unique<CKeyMarkDlg>(services, nullptr, QPoint(340, 63), [this] { ++close_requests; });
  }
  int close_requests = 0;
};

// Lit pixels run inclusively to right() and bottom(): QRect(10, 10, 8, 20) marks x 10 to 17 and y
// 10 to 29.
QImage MarkOver(int w, int h, QRect lit, int alpha) {
  QImage m(w, h, QImage::Format_ARGB32);
  m.fill(Qt::transparent);
  for (int y = lit.top(); y <= lit.bottom(); ++y)
    for (int x = lit.left(); x <= lit.right(); ++x) m.setPixelColor(x, y, QColor(255, 255, 255, alpha));
  return m;
}

TEST(MousePicture, AHalfStrengthMarkRecoloursOnlyItsRegion) {
  const QRect wheel(10, 10, 8, 20);
  PictureRig r(40, 60, MarkOver(40, 60, wheel, 128));
  auto pic = r.Make();
  ASSERT_TRUE(pic->HasMarkMap());
  // Preview kind 1 with the single colour 0x0000FF, which is red in the low byte.
  pic->SetPreview({1, {0x0000FF}, 10, 1, 2, false});
  const QImage& shown = pic->Shown();
  // (255 * 128 + 100 * 127) / 255 = 177 red, 100 * 127 / 255 = 49 green and blue
  EXPECT_EQ(shown.pixel(12, 15), qRgb(177, 49, 49));
  // wheel.right() = 17 and wheel.bottom() = 29 are still inside the region.
  EXPECT_EQ(shown.pixel(wheel.right(), wheel.bottom()), qRgb(177, 49, 49));
  // x = 9 is one pixel left of the region, so it keeps the plain grey.
  EXPECT_EQ(shown.pixel(9, 15), qRgb(100, 100, 100));
  EXPECT_EQ(shown.pixel(30, 50), qRgb(100, 100, 100));
  EXPECT_FALSE(pic->PreviewTimerActive()) << "kind 1 is a still picture";
}

TEST(MousePicture, AMarkMapOfAnotherSizeClosesTheMainWindow) {
  // The mark map is 41 pixels wide against a 40-pixel picture.
  PictureRig r(40, 60, MarkOver(41, 60, QRect(0, 0, 5, 5), 255));
  auto pic = r.Make();
  EXPECT_EQ(r.rig.prompts.texts(), (std::vector<std::string>{"the size of ms_mk is not equals m_imgNormal"}));
  EXPECT_EQ(r.close_requests, 1);
  EXPECT_FALSE(pic->HasMarkMap());
}

TEST(MousePicture, AMissingMarkMapIsReportedOnlyWhenThePreviewIsOn) {
  for (int show : {1, 0}) {
    PictureRig r(40, 60, std::nullopt, show);
    auto pic = r.Make();
    // The missing file is prompted only when ShowEffect is 1; without a mark map, the preview
    // leaves the picture grey in both cases.
    EXPECT_EQ(r.rig.prompts.texts(), show ? std::vector<std::string>{"ms_mk is not exist"} : std::vector<std::string>{});
    EXPECT_FALSE(pic->HasMarkMap());
    pic->SetPreview({5, {0x0000FF, 0x00FF00}, 10, 5, 2, false});
    EXPECT_EQ(pic->Shown().pixel(5, 5), qRgb(100, 100, 100));
    EXPECT_EQ(r.close_requests, 0);
  }
}

TEST(MousePicture, KeyButtonsFollowTheSensorsMarks) {
  PictureRig r(300, 420, std::nullopt, 0);
  SensorCfg& s = *r.rig.desc.pSensorCfg();
  s.nKeyNum = 4;
  // Marks are left, top, right, bottom: {45, 30, 135, 140} becomes QRect(45, 30, 90, 110).
  s.marks[0] = Rect{45, 30, 135, 140};
  s.marks[1] = Rect{165, 30, 165, 140};  // width 0
  s.marks[2] = Rect{135, 60, 165, 110};
  s.marks[5] = Rect{10, 10, 20, 20};     // beyond the key count
  auto pic = r.Make();
  EXPECT_EQ(pic->KeyCount(), 4);
  EXPECT_TRUE(pic->KeyButton(0)->isVisibleTo(pic.get()));
  EXPECT_EQ(pic->KeyButton(0)->geometry(), QRect(45, 30, 90, 110));
  // Mark 1 has zero width, so its button stays hidden.
  EXPECT_FALSE(pic->KeyButton(1)->isVisibleTo(pic.get()));
  EXPECT_TRUE(pic->KeyButton(2)->isVisibleTo(pic.get()));
  // Mark 5 is beyond nKeyNum 4, so its rectangle is ignored.
  EXPECT_FALSE(pic->KeyButton(5)->isVisibleTo(pic.get()));
  // The pressed look of a key is the pressed picture in its region.
  pic->SelectKey(2);
  EXPECT_TRUE(pic->KeyButton(2)->IsChecked());
  // (3, 3) inside the key's button shows the pressed picture's blue.
  EXPECT_EQ(pic->KeyButton(2)->grab().toImage().pixel(3, 3), qRgb(0, 0, 200));
  // -1 clears the check from every key.
  pic->SelectKey(-1);
  for (int i = 0; i < CKeyMarkDlg::kKeyButtons; ++i) EXPECT_FALSE(pic->KeyButton(i)->IsChecked()) << i;
  pic->SelectKey(3);  // below the count, no rectangle: pressed but not shown
  pic->SelectKey(7);
  // Selecting key 7 moves the selection away, and key 3 was never shown checked.
  EXPECT_FALSE(pic->KeyButton(3)->IsChecked());
  // A sensor change re-reads the marks.
  s.marks[1] = Rect{165, 30, 255, 140};
  pic->RelayoutKeys();
  EXPECT_TRUE(pic->KeyButton(1)->isVisibleTo(pic.get()));
}

TEST(MousePicture, ThePreviewTimerRunsOnlyWhileVisibleAndNotFrozen) {
  PictureRig r(40, 60, MarkOver(40, 60, QRect(0, 0, 40, 60), 255));
  auto pic = r.Make();
  pic->SetPreview({5, {0x0000FF, 0x00FF00}, 10, 5, 2, false});
  // The timer does not start while the picture is hidden, even though a kind-5 preview is set.
  EXPECT_FALSE(pic->PreviewTimerActive()) << "hidden";
  pic->show();
  EXPECT_TRUE(pic->PreviewTimerActive());
  pic->SetFrozen(true);
  EXPECT_FALSE(pic->PreviewTimerActive());
  const QImage frozen = pic->Shown().copy();
  // A frame step while frozen leaves the shown image unchanged.
  pic->NextFrame();
  EXPECT_EQ(pic->Shown(), frozen);
  pic->SetFrozen(false);
  EXPECT_TRUE(pic->PreviewTimerActive());
  pic->NextFrame();
  EXPECT_NE(pic->Shown(), frozen);
  pic->hide();
  EXPECT_FALSE(pic->PreviewTimerActive());
  // Preview kind 0 means no preview, so showing the picture starts no timer.
  pic->SetPreview({0, {}, 10, 1, 2, false});
  pic->show();
  EXPECT_FALSE(pic->PreviewTimerActive()) << "no preview, no timer";
}

TEST(MousePicture, TinyAndHugePicturesWork) {
  for (int side : {1, 4000}) {
    SCOPED_TRACE(side);
    // Only pixel (0, 0) is marked, at full strength.
    PictureRig r(side, side, MarkOver(side, side, QRect(0, 0, 1, 1), 255));
    auto pic = r.Make();
    EXPECT_EQ(pic->size(), QSize(side, side));
    pic->SetPreview({5, {0x0000FF, 0x00FF00}, 10, 5, 2, false});
    pic->NextFrame();
    pic->SetPreview({1, {0x0000FF}, 10, 1, 2, false});
    // A full-strength mark with colour 0x0000FF gives pure red.
    EXPECT_EQ(pic->Shown().pixel(0, 0), qRgb(255, 0, 0)) << "the one marked pixel";
    if (side > 1) {
      EXPECT_EQ(pic->Shown().pixel(1, 1), qRgb(100, 100, 100));
    }
    EXPECT_EQ(pic->Shown().size(), QSize(side, side));
  }
}

TEST(MousePicture, TheBundledPictureHasItsMarkMapAndKeys) {
  MousePages m;
  CKeyMarkDlg pic(m.services, nullptr, {340, 63});
  EXPECT_TRUE(pic.HasMarkMap());
  EXPECT_EQ(pic.size(), QSize(300, 420));
  // The bundled skin gives a 300 x 420 picture with 16 keys and raises no prompts.
  EXPECT_EQ(pic.KeyCount(), 16);
  EXPECT_EQ(pic.KeyButton(0)->geometry(), QRect(45, 30, 90, 110));
  EXPECT_TRUE(m.rig.prompts.messages().empty());
}

}  // namespace
}  // namespace nimbrel
