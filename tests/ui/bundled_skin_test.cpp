// The bundled skins: every file the windows load is there, sets have equal
// sizes, both skins are complete, and the pictures fit their mark maps and
// the key marks of cfg.ini.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <cstdio>

#include "base/file_io.h"
#include "base/ini_file.h"
#include "ui/controls/skin.h"
#include "ui_fixture.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// Files every skin must hold, named relative to the skin folder with their exact letter case.
const char* kSkinFiles[] = {
    "main_nr.png", "header_nr.png", "header_ov.png", "ms.png", "kb.png", "pad.png", "pad_nr.png", "min_nr.png",
    "min_ov.png", "exit_nr.png", "exit_ov.png", "add_nr.png", "add_ov.png", "del_nr.png", "del_ov.png",
    "btn_nr.png", "btn_ov.png", "button3_nr.png", "button3_ov.png", "combo_nr.png", "combo_ov.png", "dot_nr.png",
    "dot_ov.png", "msg_nr.png", "msgico.png", "notify.png", "progress_nr.png", "progress_ov.png", "Check_nr.png",
    "Check_dn.png", "pickfundlg.png", "check_nr.png", "check_ov.png", "check_dn.png", "combo2_nr.png",
    "combo2_ov.png", "radio_nr.png", "radio_ov.png", "radio_dn.png", "bar.png", "bar_ov.png", "bar_dot.png",
    "slider2.png", "mouse/slider.png", "mouse/dpi-bar.png", "mouse/dpi-bar-ov.png", "mouse/dpigrid_nr.png",
    "mouse/dpigrid_dn.png", "up_nr.png", "up_dn.png", "down_nr.png", "down_dn.png", "lbtn_nr.png", "lbtn_ov.png",
    "rbtn_nr.png", "rbtn_ov.png", "cow_nr.png", "cow_dn.png", "acow_nr.png", "acow_dn.png", "mouse/mouse_nr.png",
    "mouse/mouse_dn.png", "mouse/mouse2_nr.png", "mouse/ms_mk.skn", "pd_mk.skn", "button2_nr.png",
    "button2_ov.png", "keyimg.png", "recbtn_nr.png", "recbtn_dn.png", "close.png", "open.png", "flag.png",
    "fire.png", "firekeylogo.png", "chiji/chiji_nr.png", "UP_N.png", "DN_N.png", "MV_N.png", "SR_N.png",
    "TM_N.png", "button_nr.png", "macro_nr.png", "menu_nr.bmp", "menu_ov.bmp", "menusub_nr.bmp",
    "menusub_ov.bmp"};

// Each gun name stands for two pictures under chiji/: a normal one and one ending in -ov.
const char* kGuns[] = {"gun-m4", "gun-akm", "gun-m16", "gun-p9", "gun-scar-l", "gun-TOMPSON", "gun-UZI"};

// A missing or unreadable file gives a null image, whose size is empty.
QSize SizeOf(const fs::path& folder, const std::string& name) {
  return LoadImageFile(folder, name).size();
}

class BundledSkin : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { test::App(); }
  // The test parameter names a folder under data in the source tree.
  fs::path Folder() const { return test::SourceDir() / "data" / GetParam(); }
};

TEST_P(BundledSkin, EveryFileIsThere) {
  std::vector<std::string> names(std::begin(kSkinFiles), std::end(kSkinFiles));
  for (const char* gun : kGuns) {
    names.push_back(std::string("chiji/") + gun + ".png");
    names.push_back(std::string("chiji/") + gun + "-ov.png");
  }
  // Adds mouse/number1.png through mouse/number21.png.
  for (int n = 1; n <= 21; ++n) names.push_back("mouse/number" + std::to_string(n) + ".png");
  for (const std::string& name : names) {
    // Exact names: the skin must not depend on the case-insensitive fallback.
    EXPECT_TRUE(fs::is_regular_file(Folder() / name)) << name;
    // A non-empty size shows the file also decodes as a picture, not just that it exists.
    EXPECT_FALSE(SizeOf(Folder(), name).isEmpty()) << name;
  }
}

TEST_P(BundledSkin, SetsHaveEqualSizesAndPicturesFitTheirMarks) {
  // Every _nr image with an _ov or _dn partner: same size.
  for (const auto& entry : fs::recursive_directory_iterator(Folder())) {
    const std::string file = entry.path().filename().string();
    // Only file names containing _nr. start a set. The partner is looked up in the same folder, so
    // sets inside mouse/ are compared there.
    const auto at = file.find("_nr.");
    // progress_ov.png is the bar fill of the progress window, not a state.
    if (at == std::string::npos || file == "progress_nr.png") continue;
    const fs::path dir = entry.path().parent_path();
    const QSize nr = SizeOf(dir, file);
    for (const char* state : {"_ov.", "_dn."}) {
      std::string other = file;
      // Replaces the four characters _nr. with the state, so btn_nr.png becomes btn_ov.png and
      // then btn_dn.png. Partners that do not exist are skipped.
      other.replace(at, 4, state);
      if (fs::exists(dir / other)) {
        EXPECT_EQ(SizeOf(dir, other), nr) << other;
      }
    }
  }
  // Each mark map must have exactly the size of the picture it marks.
  EXPECT_EQ(SizeOf(Folder(), "mouse/ms_mk.skn"), SizeOf(Folder(), "mouse/mouse_nr.png"));
  EXPECT_EQ(SizeOf(Folder(), "pd_mk.skn"), SizeOf(Folder(), "pad_nr.png"));
  EXPECT_EQ(SizeOf(Folder(), "keyimg.png"), QSize(674, 185));
  EXPECT_GE(SizeOf(Folder(), "main_nr.png").width(), 1000);
  EXPECT_GE(SizeOf(Folder(), "main_nr.png").height(), 660);
  EXPECT_LE(SizeOf(Folder(), "mouse/slider.png").width(), 30);
  // The pad ring from ptEft1 - w to ptEft2 + w lies on the pad picture.
  const QSize pad = SizeOf(Folder(), "pad_nr.png");
  EXPECT_GE(pad.width(), 484 + 16);
  EXPECT_GE(pad.height(), 372 + 16);

  // The notification's outside is exactly the colour the window cuts out.
  const QImage notify = LoadImageFile(Folder(), "notify.png");
  ASSERT_FALSE(notify.isNull());
  for (QPoint corner : {QPoint(0, 0), QPoint(notify.width() - 1, 0), QPoint(0, notify.height() - 1),
                        QPoint(notify.width() - 1, notify.height() - 1)}) {
    // All four corners must be this colour, not just one.
    EXPECT_EQ(notify.pixelColor(corner), QColor(34, 32, 32));
  }

  // The mark map lights something, and every key mark of cfg.ini lies on the
  // mouse picture.
  const QImage mark = LoadImageFile(Folder(), "mouse/ms_mk.skn");
  int lit = 0;
  for (int y = 0; y < mark.height(); ++y)
    for (int x = 0; x < mark.width(); ++x) lit += qAlpha(mark.pixel(x, y)) > 0;
  EXPECT_GT(lit, 100);
  const QSize mouse = SizeOf(Folder(), "mouse/mouse_nr.png");
  const IniFile cfg = IniFile::Load(test::SourceDir() / "data" / "cfg.ini");
  for (int s = 1; s <= 9; ++s) {
    const std::string section = "SENSOR_" + std::to_string(s);
    // Reads Mark1, Mark2 and so on from each SENSOR_ section until the first missing key.
    for (int i = 1;; ++i) {
      const auto value = cfg.Get(section, "Mark" + std::to_string(i));
      if (!value) break;
      int x = 0, y = 0, w = 0, h = 0;
      // A space in the format matches any run of whitespace, including none, so both "10,20,30,40"
      // and "10 , 20 , 30 , 40" give four numbers. A malformed mark stops the test here.
      ASSERT_EQ(std::sscanf(value->c_str(), "%d ,%d ,%d ,%d", &x, &y, &w, &h), 4) << section << " Mark" << i;
      // The rectangle x, y, w, h must lie wholly inside the mouse picture.
      EXPECT_TRUE(QRect(0, 0, mouse.width(), mouse.height()).contains(QRect(x, y, w, h)))
          << section << " Mark" << i;
    }
  }
}

// Runs every BundledSkin test once for skins and once for skins_light.
INSTANTIATE_TEST_SUITE_P(Skins, BundledSkin, ::testing::Values("skins", "skins_light"));

TEST(BundledFiles, IconAndSound) {
  test::App();
  const fs::path data = test::SourceDir() / "data";
  QImageReader ico(QString::fromStdString((data / "appico.ico").string()));
  EXPECT_TRUE(ico.canRead());
  EXPECT_FALSE(ico.read().isNull());
  const auto wav = ReadWholeFile(data / "DrvSound.wav");
  ASSERT_TRUE(wav.has_value());
  // The size check comes before the slices, so reading bytes 8 to 11 stays in range. 44 bytes is
  // the length of a canonical WAV header.
  ASSERT_GT(wav->size(), 44u);
  EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav->begin() + 8, wav->begin() + 12), "WAVE");
}

}  // namespace
}  // namespace nimbrel
