// The source view pans and zooms as the result view does, with a scroll position of its
// own, and Ctrl+L makes it show the place of the picture that the result view shows.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

constexpr QPoint kSourceCorner(8, 144);
constexpr QPoint kResultCorner(432, 16);

class SourceViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    AnswerDialogs({folder.Bmp("source.bmp", 900, 700)});
    Click(Form1->BitBtn1);
    ASSERT_TRUE(ImageLoaded);
  }
  static QWidget* View() { return Form1->PaintBox1->Widget(); }
  static void Wheel(int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at(200, 200);
    QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &event);
  }
  static void Mouse(QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  }
  static QPoint Position() {
    const TPoint at = Form1->PaintBox1->ScrollPosition();
    return QPoint(at.X, at.Y);
  }
  // At a whole-number zoom, source view pixel (i, j) shows source pixel (left + i / zoom,
  // top + j / zoom).
  bool ShowsSource(int left, int top, int zoom) const {
    const QImage shown = Grab();
    for (int j = 0; j < 400; j += 9) {
      for (int i = 0; i < 400; i += 9) {
        const QRgb expected = 0xFF000000u | PatternColour(left + i / zoom, top + j / zoom);
        if (shown.pixel(kSourceCorner + QPoint(i, j)) != expected)
          return false;
      }
    }
    return true;
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(SourceViewTest, ALoadShowsTheTopLeftCornerOneToOne) {
  EXPECT_EQ(Position(), QPoint(0, 0));
  EXPECT_EQ(Form1->PaintBox1->ScrollMax().X, 500);
  EXPECT_EQ(Form1->PaintBox1->ScrollMax().Y, 300);
  EXPECT_TRUE(ShowsSource(0, 0, 1));
}

TEST_F(SourceViewTest, TheWheelAndADragPanIt) {
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(Position(), QPoint(0, 40));
  Mouse(QEvent::MouseButtonPress, {300, 300});
  Mouse(QEvent::MouseMove, {100, 250});
  Mouse(QEvent::MouseButtonRelease, {100, 250});
  EXPECT_EQ(Position(), QPoint(200, 90));
  EXPECT_TRUE(ShowsSource(200, 90, 1));
  // The result's bars are not the source view's.
  EXPECT_EQ(Form1->Hscrollbar->Position(), 0);
  EXPECT_EQ(Form1->Vscrollbar->Position(), 0);
}

TEST_F(SourceViewTest, CtrlAndTheWheelZoomItAroundThePointer) {
  Wheel(120, Qt::ControlModifier);  // 1.5 : 1
  Wheel(120, Qt::ControlModifier);  // 2 : 1
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 2.0);
  // The source pixel under the pointer, (200, 200), stays under it.
  EXPECT_LE(std::abs(Position().x() + 100 - 200), 1);
  EXPECT_TRUE(ShowsSource(Position().x(), Position().y(), 2));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SourceViewTest, AfterAClearItNoLongerPans) {
  Click(Form1->BitBtn5);
  Wheel(-120, Qt::NoModifier);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox1), kWhite));
}

TEST_F(SourceViewTest, CtrlLShowsTheResultViewsPlaceCellBesideCell) {
  Click(Form1->SpeedButton2);
  Click(Form1->BitBtn3);  // 2700 × 2100
  Form1->Hscrollbar->SetPosition(1200);
  Form1->Vscrollbar->SetPosition(900);
  QTest::keyClick(Form1->Widget(), Qt::Key_L, Qt::ControlModifier);
  // The result view's centre, result pixel (1600, 1300), lies in source pixel (533, 433):
  // the source view shows it at its centre, three times enlarged.
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 3.0);
  const QPoint position = Position();
  EXPECT_LE(std::abs(position.x() + 200 / 3 - 533), 1);
  EXPECT_LE(std::abs(position.y() + 200 / 3 - 433), 1);
  EXPECT_TRUE(ShowsSource(position.x(), position.y(), 3));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SourceViewTest, CtrlLBeforeAnyResultDoesNothing) {
  QTest::keyClick(Form1->Widget(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 1.0);
  EXPECT_TRUE(ShowsSource(0, 0, 1));
}
