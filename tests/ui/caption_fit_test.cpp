// Translated captions that are longer than the English the skins were drawn
// for: never cut with an ellipsis while a smaller step, a second line, the
// room after a glyph or a wider tab would show them whole.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ui/controls/caption_fit.h"
#include "ui/controls/png_btn.h"
#include "ui_fixture.h"

namespace nimbrel {
namespace {

class CaptionFit : public ::testing::Test, protected test::WithApp {
 protected:
  CPngBtn* Button(const QString& caption, QRect geometry) {
    auto* b = new CPngBtn(&owner);
    b->setGeometry(geometry);
    QFont f = b->font();
    f.setPixelSize(15);
    b->setFont(f);
    b->SetImages(test::Solid(geometry.width(), geometry.height(), Qt::darkGray),
                 test::Solid(geometry.width(), geometry.height(), Qt::gray),
                 test::Solid(geometry.width(), geometry.height(), Qt::lightGray));
    b->SetCaption(caption);
    return b;
  }
  static int Width(const CPngBtn& b) { return QFontMetrics(b.font()).horizontalAdvance(b.Caption()); }
  // Shown whole: on one line in its rectangle, or wrapped within it.
  static bool Whole(const CPngBtn& b, int format) {
    const QRect r = b.CaptionRect();
    if (format & Qt::TextWordWrap)
      return QFontMetrics(b.font()).boundingRect(QRect(0, 0, r.width(), 1000), Qt::TextWordWrap, b.Caption()).height() <=
             r.height();
    return Width(b) <= r.width();
  }
  test::RecordingOwner owner;
};

TEST_F(CaptionFit, LabelsTakeTheRoomThenASecondLineThenASmallerFont) {
  const struct {
    const char* caption;
    int right;       // the dialog's room ends here
    int max_height;  // room below the box
    bool wraps;
    bool shrinks;
  } cases[] = {
      {"Repeat", 166, 36, false, false},
      {"Pausen aufnehmen", 166, 15, false, false},              // the dialog's width is enough
      {"Wiederholen, solange gedrückt", 166, 36, true, false},  // a second line below
      {"Wiederholen, solange gedrückt", 166, 15, false, true},  // no room below: smaller
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    CPngBtn* b = Button(QString::fromUtf8(c.caption), QRect(0, 0, 15, 15));
    FitLabel(*b, 20, c.right, c.max_height);
    EXPECT_EQ(b->width(), c.right);
    EXPECT_LE(b->height(), std::max(15, c.max_height));
    EXPECT_EQ(b->font().pixelSize() < 15, c.shrinks);
    if (!c.shrinks) {
      EXPECT_TRUE(Whole(*b, c.wraps ? Qt::TextWordWrap : 0));
    }
    EXPECT_EQ(b->CaptionRect().left(), 20);
  }
}

TEST_F(CaptionFit, ACaptionLeavesTheGlyphOnlyWhenItWouldCoverIt) {
  CPngBtn* shortb = Button("Record", QRect(0, 0, 100, 24));
  PlaceCaptionAfterGlyph(*shortb, 22);
  EXPECT_EQ(shortb->CaptionRect(), shortb->rect());  // centred as the skin was drawn
  CPngBtn* longb = Button("Aufnehmen", QRect(0, 0, 100, 24));
  PlaceCaptionAfterGlyph(*longb, 22);
  EXPECT_GE(longb->CaptionRect().left(), 22);
  EXPECT_TRUE(Whole(*longb, 0));
}

TEST_F(CaptionFit, TabsWidenToTheirTextWhereTheRowHasRoom) {
  auto row = [&](std::initializer_list<const char*> captions) {
    std::vector<CPngBtn*> tabs;
    int x = 22;
    for (const char* c : captions) {
      tabs.push_back(Button(QString::fromUtf8(c), QRect(x, 40, 100, 24)));
      x += 110;
    }
    return tabs;
  };
  // Every caption fits its image (as the English ones do): nothing moves.
  const auto english = row({"Keys", "Macro", "Media", "Default"});
  SizeRowToCaptions(english, 22, 10, 458, QImage());
  for (std::size_t i = 0; i < english.size(); ++i) EXPECT_EQ(english[i]->geometry(), QRect(22 + int(i) * 110, 40, 100, 24));

  const auto german = row({"Tastenanschlag", "Makro", "Multimedia", "Standard"});
  SizeRowToCaptions(german, 22, 10, 458, QImage());
  int x = 22;
  for (CPngBtn* t : german) {
    EXPECT_EQ(t->x(), x);
    EXPECT_EQ(t->ImageFor(CPngBtn::Look::Normal).width(), t->width());
    EXPECT_TRUE(Whole(*t, 0)) << t->Caption().toStdString();
    EXPECT_EQ(t->font().pixelSize(), 15);
    x += t->width() + 10;
  }
  EXPECT_LE(x - 10, 458);

  // No room even then: the tabs stay, their captions get smaller.
  const auto crowded = row({"Tastenanschlag mit Umschalttaste", "Makro", "Multimedia", "Standard"});
  SizeRowToCaptions(crowded, 22, 10, 458, QImage());
  EXPECT_EQ(crowded[0]->geometry(), QRect(22, 40, 100, 24));
  EXPECT_LT(crowded[0]->font().pixelSize(), 15);
}

}  // namespace
}  // namespace nimbrel
