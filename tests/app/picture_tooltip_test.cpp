// Reading the picture: hovering over a view tells the picture's size, the pixel under the
// pointer and its colour, and nothing where the view holds no picture.

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <cstdio>

#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

// The source view's tooltip also tells the key that links the views.
const std::string kLinkNote = ", Ctrl+L links the views";

class PictureTooltipTest : public WindowTest {
 protected:
  void Load(int width, int height) {
    AnswerDialogs({folder.Bmp("source.bmp", width, height)});
    Click(Form1->BitBtn1);
    ASSERT_TRUE(ImageLoaded);
  }
  // The text the tooltip should show for `word` at (x, y) of a picture.
  static std::string Expected(const std::string& size, int x, int y, std::uint32_t word) {
    const unsigned r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    char colour[64];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X  R %u  G %u  B %u", r, g, b, r, g, b);
    return size + "\nat " + std::to_string(x) + ", " + std::to_string(y) + "\n" + colour;
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(PictureTooltipTest, SourceViewTellsSizePositionAndColour) {
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(3, 2), "");  // nothing loaded yet
  Load(500, 450);
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(0, 0),
            Expected("500 × 450" + kLinkNote, 0, 0, PatternColour(0, 0)));
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(399, 123),
            Expected("500 × 450" + kLinkNote, 399, 123, PatternColour(399, 123)));
}

TEST_F(PictureTooltipTest, NothingWhereTheViewHoldsNoPicture) {
  Load(7, 5);
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(6, 4),
            Expected("7 × 5" + kLinkNote, 6, 4, PatternColour(6, 4)));
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(7, 4), "");
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(6, 5), "");
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(-1, 0), "");
  Click(Form1->BitBtn5);
  EXPECT_EQ(Form1->PaintBox1->PictureHintAt(3, 2), "");
}

TEST_F(PictureTooltipTest, ResultViewTellsTheFactorAndFollowsTheBars) {
  Load(300, 280);
  Click(Form1->SpeedButton2);
  Click(Form1->BitBtn3);
  Form1->Hscrollbar->SetPosition(50);
  Form1->Vscrollbar->SetPosition(40);
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(10, 20),
            Expected("900 × 840, x 3", 60, 60, ResultBitmap->Pixel(60, 60)));
  // The factor is the result's own, whatever button is down now.
  Click(Form1->SpeedButton1);
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(799, 799),
            Expected("900 × 840, x 3", 849, 839, ResultBitmap->Pixel(849, 839)));
  Click(Form1->BitBtn4);  // the result-side "clear"
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(10, 20), "");
  Form1->Vscrollbar->SetPosition(0);  // a scroll move shows the result again
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(10, 20),
            Expected("900 × 840, x 3", 60, 20, ResultBitmap->Pixel(60, 20)));
}

TEST_F(PictureTooltipTest, ResultSmallerThanTheViewHasNoneBeyondIt) {
  Load(7, 5);
  Click(Form1->BitBtn3);
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(13, 9),
            Expected("14 × 10, x 2", 13, 9, ResultBitmap->Pixel(13, 9)));
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(14, 9), "");
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(100, 100), "");
}

TEST_F(PictureTooltipTest, HoveringShowsTheTooltipAndNothingOffThePicture) {
  Load(7, 5);
  QWidget* view = Form1->PaintBox1->Widget();
  QHelpEvent over(QEvent::ToolTip, QPoint(2, 3), view->mapToGlobal(QPoint(2, 3)));
  QApplication::sendEvent(view, &over);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text().toStdString(),
            Expected("7 × 5" + kLinkNote, 2, 3, PatternColour(2, 3)));
  QHelpEvent off(QEvent::ToolTip, QPoint(200, 200), view->mapToGlobal(QPoint(200, 200)));
  QApplication::sendEvent(view, &off);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}
