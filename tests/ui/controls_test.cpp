// Skin images, image buttons, drop-downs and skinned menus.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <fstream>

#include "descriptions/global_settings.h"
#include "ui/controls/page_backdrop.h"
#include "ui/controls/png_btn.h"
#include "ui/controls/skin_menu.h"
#include "ui_fixture.h"

namespace nimbrel {
namespace {

using test::Message;
using test::RecordingOwner;
using test::RecordingPrompts;
using test::TempDir;

// Gives each test an empty temporary folder. Skin images are written under skin/, while
// default_dir points at a separate skins/ folder that stays empty. The context holds pointers to
// the fixture's settings and prompts, which live exactly as long as it does.
class SkinTest : public ::testing::Test, protected test::WithApp {
 protected:
  void SetUp() override {
    test::App();
    ctx.skin_dir = dir.path() / "skin";
    ctx.default_dir = dir.path() / "skins";
    ctx.settings = &settings;
    ctx.prompts = &prompts;
  }
  void Image(const std::string& name, int w, int h, QColor c = Qt::gray) {
    // Writes a solid-colour PNG of w by h pixels under the skin folder.
    test::SavePng(ctx.skin_dir / name, test::Solid(w, h, c));
  }

  TempDir dir;
  GlobalSettings settings;
  RecordingPrompts prompts;
  SkinContext ctx;
};

TEST_F(SkinTest, BadImagesAreAbsentAndNeverCrash) {
  Image("good.png", 4, 3);
  Image("mouse/Slider.png", 5, 5);
  dir.Write("skin/empty.png", "");
  // The file starts with the PNG signature, so only decoding can find it bad.
  dir.Write("skin/corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not really a png at all");
  // A valid PNG of 20000 by 1 pixels that must still come back null below.
  test::SavePng(ctx.skin_dir / "huge.png", test::Solid(20000, 1, Qt::red));

  EXPECT_EQ(LoadSkinImage(ctx, "good.png").size(), QSize(4, 3));
  // '\' separators and letter case are forgiven.
  EXPECT_EQ(LoadSkinImage(ctx, "mouse\\slider.png").size(), QSize(5, 5));
  EXPECT_EQ(LoadSkinImage(ctx, "GOOD.PNG").size(), QSize(4, 3));
  for (const char* bad : {"missing.png", "empty.png", "corrupt.png", "huge.png"}) {
    EXPECT_TRUE(LoadSkinImage(ctx, bad).isNull()) << bad;
  }
  // A copy of the context whose skin folder does not exist.
  SkinContext nowhere = ctx;
  nowhere.skin_dir = dir.path() / "no-such-skin";
  EXPECT_TRUE(LoadSkinImage(nowhere, "good.png").isNull());
  RecordingOwner owner;
  // Without a normal image, no button is made.
  EXPECT_EQ(CreatePngBtn(nowhere, &owner, QImage(), "a_nr.png", "a_ov.png", "a_dn.png", false, false, "", 0, 0),
            nullptr);
  // None of these failures shows a message.
  EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(SkinTest, CropAndCompose) {
  QImage bg = test::Solid(10, 10, Qt::blue);
  bg.setPixelColor(3, 4, Qt::red);
  // Crops 2 by 2 from x 3, y 4, so the red pixel at (3, 4) becomes the crop's (0, 0).
  const QImage crop = CropImage(bg, 3, 4, 2, 2);
  EXPECT_EQ(crop.size(), QSize(2, 2));
  EXPECT_EQ(crop.pixelColor(0, 0), QColor(Qt::red));
  // A null image in gives a null crop out.
  EXPECT_TRUE(CropImage(QImage(), 0, 0, 2, 2).isNull());

  // The page background: ClrPopWndBkg over the main background at PopWndTrans.
  settings.clrPopWndBkg = Rgb(255, 0, 0);
  settings.nPopWndTrans = 255;
  EXPECT_EQ(PageBackground(ctx, bg, QRect(0, 0, 4, 4)).pixelColor(1, 1), QColor(255, 0, 0));
  settings.nPopWndTrans = 128;
  // At 128 of 255, the red overlay and the blue background mix almost evenly. Red comes to about
  // 255 × 128 / 255 = 128 and blue to about 255 × 127 / 255 = 127, with 2 allowed for rounding.
  const QColor half = PageBackground(ctx, bg, QRect(0, 0, 4, 4)).pixelColor(1, 1);
  EXPECT_NEAR(half.red(), 128, 2);
  EXPECT_NEAR(half.blue(), 127, 2);

  // The foreground's alpha shows the background; a result smaller than the
  // foreground is refused.
  QImage fg(4, 4, QImage::Format_ARGB32_Premultiplied);
  fg.fill(Qt::transparent);
  fg.setPixelColor(0, 0, Qt::green);
  // A 4 by 4 result from a 4 by 4 foreground: the green pixel is kept, and transparent pixels show
  // the blue background.
  const QImage composed = ComposeImage(bg, QRect(0, 0, 4, 4), fg, fg.rect(), 4, 4);
  EXPECT_EQ(composed.pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(composed.pixelColor(1, 1), QColor(Qt::blue));
  // A width of 3 is less than the foreground's 4, so the result is null.
  EXPECT_TRUE(ComposeImage(bg, QRect(0, 0, 4, 4), fg, fg.rect(), 3, 4).isNull());
}

// A page paints its backdrop straight from the main background; what shows
// must be what drawing the backdrop's image would show, whatever the
// overlay's alpha, with a translucent main background and a page that
// reaches past its edge.
TEST_F(SkinTest, ABackdropPaintsWhatItsImageHolds) {
  QImage main = test::Solid(10, 10, Qt::blue);
  // Adds one translucent pixel and one distinct opaque pixel; (3, 2) is read back again after the
  // move below.
  main.setPixelColor(2, 2, QColor(0, 255, 0, 100));
  main.setPixelColor(3, 2, QColor(200, 40, 90));
  settings.clrPopWndBkg = Rgb(250, 10, 10);
  const QColor under(6, 6, 7);
  // Alphas of 1 and 0 cover an overlay that is barely there or absent.
  for (int alpha : {255, 128, 1, 0}) {
    settings.nPopWndTrans = alpha;
    // The second rectangle runs from 7 to 13 on both axes, past the edge of the 10 by 10
    // background.
    for (const QRect& on_main : {QRect(1, 1, 5, 4), QRect(7, 7, 6, 6)}) {
      const PageBackdrop backdrop(ctx, main, on_main);
      QImage painted(on_main.size(), QImage::Format_ARGB32_Premultiplied);
      // Both images are filled with the same opaque colour before anything is drawn. So
      // translucent areas compare equal only if the two ways of drawing blend alike.
      QImage drawn = painted;
      {
        QPainter p(&painted);
        p.fillRect(painted.rect(), under);
        backdrop.Paint(p);
        QPainter q(&drawn);
        q.fillRect(drawn.rect(), under);
        q.drawImage(QPoint(0, 0), PageBackground(ctx, main, on_main));
      }
      EXPECT_EQ(painted, drawn) << "alpha " << alpha << " at " << on_main.x();
    }
  }
  // Moved, it shows the main background under its new place.
  settings.nPopWndTrans = 0;
  // With the overlay off, pixel (0, 0) of the moved backdrop is the main background's (3, 2), the
  // distinct colour set above.
  const PageBackdrop moved = PageBackdrop(ctx, main, QRect(0, 0, 2, 2)).MovedTo(QRect(3, 2, 2, 2));
  EXPECT_EQ(moved.Image().pixelColor(0, 0), QColor(200, 40, 90));
}

// Files read ahead are the files read; a bad one stays absent, and a cache
// that ends before its reads were asked for does not wait for anything.
TEST_F(SkinTest, PrefetchedImagesAreTheOnesReadAhead) {
  Image("big.png", 30, 20, Qt::red);
  dir.Write("skin/corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not a png");
  {
    SkinImageCache images;
    // The list mixes a good file, a corrupt one and a path that does not exist.
    images.Prefetch({SkinPath(ctx.skin_dir, "big.png"), SkinPath(ctx.skin_dir, "corrupt.png"),
                     ctx.skin_dir / "missing.png"});
    const QImage big = LoadSkinImage(ctx, "big.png");
    EXPECT_EQ(big.size(), QSize(30, 20));
    EXPECT_EQ(big.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(LoadSkinImage(ctx, "corrupt.png").isNull());
    EXPECT_TRUE(LoadSkinImage(ctx, "missing.png").isNull());
    // Read once: the same pixels again.
    EXPECT_EQ(LoadSkinImage(ctx, "big.png").constBits(), big.constBits());
  }
  {
    SkinImageCache images;
    // Fifty requests for one file, and then the cache is destroyed at once: its destructor must
    // not wait on reads that have not started.
    images.Prefetch(std::vector<std::filesystem::path>(50, SkinPath(ctx.skin_dir, "big.png")));
  }
  // Without a cache, the file is read afresh.
  EXPECT_EQ(LoadSkinImage(ctx, "big.png").size(), QSize(30, 20));
}

TEST_F(SkinTest, CenterOverParentOverhangsEqually) {
  QWidget parent;
  parent.resize(100, 80);
  QWidget child(&parent);
  // With a parent of 100 by 80 and a child of 40 by 20, x = (100 - 40) / 2 = 30 and y = (80 - 20)
  // / 2 = 30.
  CenterOverParent(&child, 40, 20);
  EXPECT_EQ(child.geometry(), QRect(30, 30, 40, 20));
  // A child wider than its parent gets a negative x: (100 - 140) / 2 = -20, overhanging 20 on each
  // side.
  CenterOverParent(&child, 140, 20);
  EXPECT_EQ(child.geometry(), QRect(-20, 30, 140, 20));
}

TEST_F(SkinTest, CreatePngBtnChecksTheSet) {
  Image("b_nr.png", 20, 10);
  Image("b_ov.png", 20, 10);
  // The down image is one pixel wider than the other two.
  Image("b_dn.png", 21, 10);
  Image("c_nr.png", 20, 10);
  // With button tips on, the caption becomes the tool tip.
  settings.nBtnTips = 1;
  RecordingOwner owner;
  const QImage bkg = test::Solid(200, 100, Qt::darkGray);

  // Unequal sizes: reported with the normal image's name, created anyway.
  CPngBtn* b = CreatePngBtn(ctx, &owner, bkg, "b_nr.png", "b_ov.png", "b_dn.png", false, true, "Apply", 5, 6);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(prompts.messages(), (std::vector<test::RecordedMessage>{{"", "The size of b_nr.png is not equal"}}));
  // The button is placed at the given 5, 6 with the normal image's size of 20 by 10.
  EXPECT_EQ(b->geometry(), QRect(5, 6, 20, 10));
  EXPECT_EQ(b->toolTip(), "Apply");
  // The button is visible whenever its owner is.
  EXPECT_TRUE(b->isVisible() || !owner.isVisible());

  // An absent image: no button.
  prompts.Clear();
  // c_ov.png does not exist, so there is no button, and no message either.
  EXPECT_EQ(CreatePngBtn(ctx, &owner, bkg, "c_nr.png", "c_ov.png", "c_ov.png", false, false, "", 0, 0), nullptr);
  EXPECT_TRUE(prompts.messages().empty());

  // Re-skin: missing over and down images fall back to the normal one; a
  // missing normal image leaves the button as it was.
  Image("n_nr.png", 30, 12, Qt::yellow);
  // The null entry in the list is passed over. The button takes the new normal image's size of 30
  // by 12 and keeps its position.
  ReskinButtons(ctx, bkg, {b, nullptr}, "n_nr.png", "n_ov.png", "n_dn.png");
  EXPECT_EQ(b->size(), QSize(30, 12));
  EXPECT_EQ(b->pos(), QPoint(5, 6));
  ReskinButtons(ctx, bkg, {b}, "gone_nr.png", "gone_ov.png", "gone_dn.png");
  EXPECT_EQ(b->size(), QSize(30, 12));
}

// The state rules of the paint, as a table over both modes.
TEST_F(SkinTest, ButtonStateRules) {
  using Look = CPngBtn::Look;
  // Distinct text colours show which state's colour was chosen.
  const Colour nr = Rgb(1, 1, 1), ov = Rgb(2, 2, 2), dn = Rgb(3, 3, 3);
  struct Case {
    bool check_mode, checked, pressed, hover, disabled, shift;
    Look look;
    bool shifted;
    Colour text;
  };
  // Rows to note: in push mode a checked button looks down even when disabled, while in check mode
  // disabled wins. shifted is true only while the button is pressed with bPressShift set, never
  // for a button that is merely checked.
  const Case cases[] = {
      // push mode
      {false, false, false, false, false, false, Look::Normal, false, nr},
      {false, false, false, true, false, false, Look::Over, false, ov},
      {false, false, true, true, false, true, Look::Down, true, dn},
      {false, false, true, true, false, false, Look::Down, false, dn},
      {false, true, false, true, false, true, Look::Down, false, dn},
      {false, false, false, false, true, false, Look::Disabled, false, nr},
      {false, true, false, false, true, false, Look::Down, false, dn},
      // check mode
      {true, false, false, false, false, false, Look::Normal, false, nr},
      {true, false, false, true, false, false, Look::Over, false, ov},
      {true, true, false, true, false, false, Look::Down, false, dn},
      {true, true, true, true, false, true, Look::Down, true, dn},
      {true, true, false, false, true, false, Look::Disabled, false, nr},
      {true, false, false, false, true, false, Look::Disabled, false, nr},
  };
  RecordingOwner owner;
  for (const Case& c : cases) {
    CPngBtn b(&owner);
    b.resize(20, 10);
    b.SetTextColours(nr, ov, dn);
    b.bCheckMode = c.check_mode;
    b.bPressShift = c.shift;
    b.SetChecked(c.checked);
    b.setEnabled(!c.disabled);
    // Hover comes from a move with no button held; the press, if any, comes after it.
    if (c.hover) test::SendMouse(&b, QEvent::MouseMove, {3, 3}, Qt::NoButton);
    if (c.pressed) test::SendMouse(&b, QEvent::MouseButtonPress, {3, 3});
    const auto a = b.CurrentAppearance();
    SCOPED_TRACE(::testing::Message() << "check=" << c.check_mode << " checked=" << c.checked
                                      << " pressed=" << c.pressed << " hover=" << c.hover
                                      << " disabled=" << c.disabled);
    EXPECT_EQ(a.look, c.look);
    EXPECT_EQ(a.shifted, c.shifted);
    EXPECT_EQ(a.text, c.text);
  }
}

TEST_F(SkinTest, ClicksToggleOnlyWithAutoToggleAndReachTheOwner) {
  RecordingOwner owner;
  CPngBtn box(&owner);
  box.resize(12, 12);
  box.SetCtrlId(77);
  box.bCheckMode = true;
  // In check mode without bAutoToggle, a click leaves the check state alone.
  test::SendMouse(&box, QEvent::MouseButtonPress, {3, 3});
  test::SendMouse(&box, QEvent::MouseButtonRelease, {3, 3}, Qt::NoButton);
  EXPECT_FALSE(box.IsChecked());  // the owner decides
  // The command is posted, so it reaches the owner only after the pump; its wParam is the control
  // id 77.
  test::Pump();
  ASSERT_EQ(owner.Of(msg::kCommand).size(), 1u);
  EXPECT_EQ(owner.Of(msg::kCommand)[0].wParam, 77u);

  box.bAutoToggle = true;
  test::SendMouse(&box, QEvent::MouseButtonPress, {3, 3});
  // With bAutoToggle, the press toggles the button at once, before any release.
  EXPECT_TRUE(box.IsChecked());
  // Released outside: no click.
  test::SendMouse(&box, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
  test::Pump();
  EXPECT_EQ(owner.Of(msg::kCommand).size(), 1u);
}

// Each combo test starts with a 189 by 25 combo button at 10, 10 on a shown owner, with control id
// 5. TearDown closes any menu the test left open.
class ComboTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Image("combo_nr.png", 189, 25);
    Image("combo_ov.png", 189, 25);
    owner.show();
    combo = CreateComboBtn(ctx, &owner, QImage(), "combo_nr.png", "combo_ov.png", "combo_nr.png", true, "", 10, 10);
    ASSERT_NE(combo, nullptr);
    combo->SetCtrlId(5);
  }
  void TearDown() override { DestroyMenuEx(); }

  RecordingOwner owner;
  CComboBtn* combo = nullptr;
};

TEST_F(ComboTest, SelectionByPositionAndValue) {
  settings.nBtnTips = 1;
  // Values 100 to 124 go to list 0, and value 7 goes to list 1.
  for (int i = 0; i < 25; ++i) combo->AddItem(0, 100 + i, QString("item %1").arg(i));
  combo->AddItem(1, 7, "other list");
  combo->SelectItem(2);
  EXPECT_EQ(combo->SelectedValue(), 102);
  EXPECT_EQ(combo->Caption(), "item 2");
  EXPECT_EQ(combo->toolTip(), "item 2");
  // Passing -1 clears both the value and the caption.
  combo->SelectItem(-1);
  EXPECT_EQ(combo->SelectedValue(), -1);
  EXPECT_EQ(combo->Caption(), "");
  // Only the first 20 items take part; a miss leaves the selection.
  combo->SelectItem(3);
  // Value 119 is at position 19, the last position searched.
  EXPECT_EQ(combo->SelectValue(119), 1);
  EXPECT_EQ(combo->SelectedPos(), 19);
  // 120 sits at position 20 and is missed, and 7 is in the inactive list 1. Both misses return 0
  // and keep 119 selected.
  EXPECT_EQ(combo->SelectValue(120), 0);
  EXPECT_EQ(combo->SelectValue(7), 0);
  EXPECT_EQ(combo->SelectedValue(), 119);
  combo->SetActiveList(1);
  EXPECT_EQ(combo->SelectValue(7), 1);
  EXPECT_EQ(combo->Caption(), "other list");
}

// A caption wider than the room left of the arrow is cut with an ellipsis
// there and shown whole as the tip; nothing of it is drawn over the arrow.
TEST_F(ComboTest, ALongCaptionEndsWithAnEllipsisLeftOfTheArrow) {
  const QRect room = combo->CaptionRect();
  // The room ends left of a square arrow area as wide as the button is high: 189 - 25 - 1 = 163.
  EXPECT_EQ(room.right(), combo->width() - combo->height() - 1);
  const QFontMetrics fm(combo->font());
  QString longer = "Benutzerdefiniert";
  while (fm.horizontalAdvance(longer) <= room.width()) longer += "i";
  // The caption must still be no wider than the whole button, so only the arrow area makes it too
  // long.
  ASSERT_LE(fm.horizontalAdvance(longer), combo->width()) << "fits the image, not the room";
  combo->AddItem(0, 1, "Statisch");
  combo->AddItem(0, 2, longer);
  combo->SelectItem(1);
  const QString shown = combo->ShownCaption();
  // U+2026 is the ellipsis character.
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(fm.horizontalAdvance(shown), room.width());
  EXPECT_EQ(combo->toolTip(), longer);
  QImage painted(combo->size(), QImage::Format_ARGB32);
  combo->render(&painted);
  // The face colour is sampled near the right edge. Every pixel right of the room must match it,
  // so no caption pixel reached the arrow.
  const QRgb face = painted.pixel(combo->width() - 2, combo->height() / 2);
  for (int x = room.right() + 1; x < combo->width(); ++x)
    for (int y = 0; y < combo->height(); ++y) ASSERT_EQ(painted.pixel(x, y), face) << x << "," << y;
  combo->SelectItem(0);
  EXPECT_EQ(combo->ShownCaption(), "Statisch");
  // A caption shown whole gets no tip.
  EXPECT_EQ(combo->toolTip(), "");
}

TEST_F(ComboTest, ListShowsTwentyAndAChoiceSendsTheCommand) {
  for (int i = 0; i < 25; ++i) combo->AddItem(0, 100 + i, QString("item %1").arg(i));
  test::SendMouse(combo, QEvent::MouseButtonPress, {5, 5});
  test::SendMouse(combo, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
  CSkinMenu* menu = OpenSkinMenu();
  ASSERT_NE(menu, nullptr);
  // All 25 items were added, but only 20 are listed. Each row is as high as the button, and the
  // menu is 4 pixels narrower than it.
  EXPECT_EQ(menu->Entries().size(), 20u);
  EXPECT_EQ(menu->ItemHeight(), 25);
  EXPECT_EQ(menu->width(), 189 - 4);
  test::Pump();
  // The release that opened the list sends no command.
  EXPECT_TRUE(owner.Of(msg::kCommand).empty());  // the release itself sends nothing

  // Choosing row 4 selects value 104, closes the menu and posts one command carrying the combo's
  // id 5.
  menu->Activate(4);
  test::Pump();
  EXPECT_EQ(OpenSkinMenu(), nullptr);
  EXPECT_EQ(combo->SelectedValue(), 104);
  const auto commands = owner.Of(msg::kCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 5u);

  // A value that is not in the list changes nothing and sends nothing.
  PostUiMessage(combo, msg::kMenuChoice, 999, 5);
  test::Pump();
  EXPECT_EQ(combo->SelectedValue(), 104);
  EXPECT_EQ(owner.Of(msg::kCommand).size(), 1u);
}

TEST_F(ComboTest, OpensAboveWhenThereIsNoRoomBelow) {
  for (int i = 0; i < 6; ++i) combo->AddItem(0, i, QString("item %1").arg(i));
  const QRect screen = combo->screen()->availableGeometry();
  // The owner sits 100 pixels above the screen's bottom, too low for the list to open below.
  owner.move(screen.left(), screen.bottom() - 100);
  combo->OpenList();
  CSkinMenu* menu = OpenSkinMenu();
  ASSERT_NE(menu, nullptr);
  const QPoint button = combo->mapToGlobal(QPoint(0, 0));
  // The list ends right above the button's top edge and starts 2 pixels to the right of the
  // button.
  EXPECT_EQ(menu->geometry().bottom() + 1, button.y());
  EXPECT_EQ(menu->x(), button.x() + 2);
  DestroyMenuEx();

  owner.move(screen.topLeft());
  combo->OpenList();
  menu = OpenSkinMenu();
  ASSERT_NE(menu, nullptr);
  // Near the top of the screen, the list opens below, starting at the button's bottom edge.
  EXPECT_EQ(menu->y(), combo->mapToGlobal(QPoint(0, combo->height())).y());
}

TEST_F(ComboTest, EmptyListOpensNothing) {
  combo->OpenList();
  EXPECT_EQ(OpenSkinMenu(), nullptr);
}

class MenuTest : public SkinTest {
 protected:
  void TearDown() override { DestroyMenuEx(); }
  // Opens a top-level menu at 10, 10 for the fixture's owner. The tag, 42 unless given, comes back
  // with every choice. The skin folder holds no menu images.
  CSkinMenu* Open(const std::vector<MenuItem>& items, std::intptr_t tag = 42) {
    MenuParams params;
    params.owner = &owner;
    params.anchor = QPoint(10, 10);
    params.tag = tag;
    params.images = MenuImagePaths(ctx.skin_dir);  // missing: plain fill
    return CreateMenuEx(params, items);
  }
  static void Key(QWidget* w, int key) {
    // sendEvent delivers the key at once, so Highlighted can be read right after.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  RecordingOwner owner;
};

TEST_F(MenuTest, KeyboardChoiceIsPostedWithIdAndTag) {
  CSkinMenu* menu = Open({{kMenuTopLevel, 10, "one"}, {kMenuTopLevel, 20, "two"}, {kMenuTopLevel, 30, "three"}});
  ASSERT_NE(menu, nullptr);
  Key(menu, Qt::Key_Down);
  Key(menu, Qt::Key_Down);
  Key(menu, Qt::Key_Up);
  // Starting with no row highlighted, two Downs reach row 1 and the first Up reaches row 0. This
  // second Up wraps to the last row, 2.
  Key(menu, Qt::Key_Up);  // wraps to the last
  EXPECT_EQ(menu->Highlighted(), 2);
  Key(menu, Qt::Key_Return);
  test::Pump();
  // The choice message carries the item's id 30 and the tag 42.
  EXPECT_EQ(owner.messages, (std::vector<Message>{{msg::kMenuChoice, 30, 42}}));
  EXPECT_EQ(OpenSkinMenu(), nullptr);
}

TEST_F(MenuTest, DismissalSendsNothing) {
  CSkinMenu* menu = Open({{kMenuTopLevel, 1, "a"}});
  ASSERT_NE(menu, nullptr);
  Key(menu, Qt::Key_Down);
  // Escape closes the menu without a choice.
  Key(menu, Qt::Key_Escape);
  test::Pump();
  EXPECT_EQ(OpenSkinMenu(), nullptr);
  ASSERT_NE(Open({{kMenuTopLevel, 1, "a"}}), nullptr);
  // Closing through DestroyMenuEx also sends nothing.
  DestroyMenuEx();
  test::Pump();
  EXPECT_EQ(OpenSkinMenu(), nullptr);
  EXPECT_TRUE(owner.messages.empty());
}

TEST_F(MenuTest, SubmenusByParentIndex) {
  // Index 1 ("keys") carries two children; a child of a child is not shown.
  CSkinMenu* menu = Open({{kMenuTopLevel, 1, "plain"},
                          {kMenuTopLevel, 2, "keys"},
                          {1, 21, "key A"},
                          {1, 22, "key B"},
                          {2, 99, "too deep"},
                          {kMenuTopLevel, 3, "last"}});
  ASSERT_NE(menu, nullptr);
  // Parents are indexes into the items vector. Index 2 is key A, itself a child, so too deep is
  // dropped, leaving plain, keys and last at the top level.
  ASSERT_EQ(menu->Entries().size(), 3u);
  EXPECT_TRUE(menu->Entries()[1].has_children);
  Key(menu, Qt::Key_Down);
  Key(menu, Qt::Key_Down);
  // Two Downs highlight keys, and Right opens its submenu with the first row highlighted.
  Key(menu, Qt::Key_Right);
  CSkinMenu* sub = menu->Submenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Entries().size(), 2u);
  EXPECT_EQ(sub->Highlighted(), 0);
  Key(sub, Qt::Key_Left);
  test::Pump();
  // Left closes the submenu, which is gone after the pump.
  EXPECT_EQ(menu->Submenu(), nullptr);
  Key(menu, Qt::Key_Return);  // on "keys": opens it again
  sub = menu->Submenu();
  ASSERT_NE(sub, nullptr);
  Key(sub, Qt::Key_Down);
  // Down moves to key B, and Return chooses it: id 22 with the parent menu's tag.
  Key(sub, Qt::Key_Return);
  test::Pump();
  EXPECT_EQ(owner.messages, (std::vector<Message>{{msg::kMenuChoice, 22, 42}}));
}

TEST_F(MenuTest, NoItemLimitAndTallMenusScroll) {
  std::vector<MenuItem> items;
  for (int i = 0; i < 64; ++i) items.push_back({kMenuTopLevel, 1000 + i, QString("function %1").arg(i)});
  CSkinMenu* menu = Open(items, 7);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Entries().size(), 64u);
  EXPECT_LT(menu->VisibleRows(), 64);  // the offscreen screen is smaller than 64 rows
  Key(menu, Qt::Key_End);
  EXPECT_EQ(menu->Highlighted(), 63);
  // End highlights the last item and scrolls so that it is the bottom visible row.
  EXPECT_EQ(menu->FirstVisible() + menu->VisibleRows(), 64);
  // Keypad Enter chooses like Return; the tag is the 7 given to Open.
  Key(menu, Qt::Key_Enter);
  test::Pump();
  EXPECT_EQ(owner.messages, (std::vector<Message>{{msg::kMenuChoice, 1063, 7}}));
}

TEST_F(MenuTest, MouseReleaseOnAnItemChooses) {
  CSkinMenu* menu = Open({{kMenuTopLevel, 5, "a"}, {kMenuTopLevel, 6, "b"}});
  ASSERT_NE(menu, nullptr);
  const QPoint second = menu->RowRect(1).center();
  // A move with no button held highlights the row under the pointer; a press and release on that
  // row choose it.
  test::SendMouse(menu, QEvent::MouseMove, second, Qt::NoButton);
  EXPECT_EQ(menu->Highlighted(), 1);
  test::SendMouse(menu, QEvent::MouseButtonPress, second);
  test::SendMouse(menu, QEvent::MouseButtonRelease, second, Qt::NoButton);
  test::Pump();
  EXPECT_EQ(owner.messages, (std::vector<Message>{{msg::kMenuChoice, 6, 42}}));
}

TEST_F(MenuTest, NothingToShow) {
  EXPECT_EQ(Open({}), nullptr);
  // Parent index 3 names no item, so nothing is left to show.
  EXPECT_EQ(Open({{3, 1, "orphan child"}}), nullptr);
}

}  // namespace
}  // namespace nimbrel
