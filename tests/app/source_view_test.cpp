// The source view pans and zooms as the result view does, with a scroll position of its
// own, and Ctrl+L makes it show the place of the picture that the result view shows.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

#include <functional>

#include "app/zoomed_view.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

// The source view's top-left pixel within the window's grab, where ShowsSource starts comparing.
constexpr QPoint kSourceCorner(8, 144);
constexpr QPoint kResultCorner(432, 16);

class SourceViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    // The 900 × 700 source is larger than the 400 × 400 view in both directions, so the view can
    // pan.
    AnswerDialogs({folder.Bmp("source.bmp", 900, 700)});
    Click(Form1->BitBtn1);
    ASSERT_TRUE(ImageLoaded);
  }
  static QWidget* View() { return Form1->PaintBox1->Widget(); }
  // A wheel event at the view's centre, (200, 200); angle is in eighths of a degree, so 120 is one
  // notch and a negative value turns the wheel down.
  static void Wheel(int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at(200, 200);
    QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &event);
  }
  static void Mouse(QEvent::Type type, QPoint at) {
    // The left button counts as held for the press and the moves, and as released on the release.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  }
  // Returns a QPoint so that EXPECT_EQ can compare the result with literals.
  static QPoint Position() {
    const TPoint at = Form1->PaintBox1->ScrollPosition();
    return QPoint(at.X, at.Y);
  }
  // At a whole-number zoom, source view pixel (i, j) shows source pixel (left + i / zoom,
  // top + j / zoom).
  bool ShowsSource(int left, int top, int zoom) const {
    const QImage shown = Grab();
    // Samples every 9th pixel along each axis, 45 × 45 points of the 400 × 400 view, and returns
    // false at the first mismatch.
    for (int j = 0; j < 400; j += 9) {
      for (int i = 0; i < 400; i += 9) {
        // Integer division picks the source pixel: at zoom 2, i = 9 shows source column left + 4.
        // The alpha byte is set because the grabbed pixels are opaque.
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
  // The scroll range is the picture size minus the view: 900 − 400 = 500 and 700 − 400 = 300.
  EXPECT_EQ(Form1->PaintBox1->ScrollMax().X, 500);
  EXPECT_EQ(Form1->PaintBox1->ScrollMax().Y, 300);
  EXPECT_TRUE(ShowsSource(0, 0, 1));
}

TEST_F(SourceViewTest, TheWheelAndADragPanIt) {
  // One notch down scrolls 40 pixels.
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(Position(), QPoint(0, 40));
  // Dragging from (300, 300) to (100, 250) pulls the picture by (200, 50), so the position goes
  // from (0, 40) to (200, 90).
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
  // After BitBtn5 clears the source, the wheel brings nothing back: the view stays white.
  Wheel(-120, Qt::NoModifier);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox1), kWhite));
}

TEST_F(SourceViewTest, CtrlLShowsTheResultViewsPlaceCellBesideCell) {
  // Factor 3 and GO turn the 900 × 700 source into a 2700 × 2100 result.
  Click(Form1->SpeedButton2);
  Click(Form1->BitBtn3);  // 2700 × 2100
  Form1->Hscrollbar->SetPosition(1200);
  Form1->Vscrollbar->SetPosition(900);
  QTest::keyClick(Form1->Widget(), Qt::Key_L, Qt::ControlModifier);
  // The result view's centre, result pixel (1600, 1300), lies in source pixel (533, 433):
  // the source view shows it at its centre, three times enlarged.
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 3.0);
  const QPoint position = Position();
  // The source view's centre lies 200 / 3 = 66 source pixels past its position at zoom 3.
  EXPECT_LE(std::abs(position.x() + 200 / 3 - 533), 1);
  EXPECT_LE(std::abs(position.y() + 200 / 3 - 433), 1);
  EXPECT_TRUE(ShowsSource(position.x(), position.y(), 3));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SourceViewTest, CtrlLBeforeAnyResultDoesNothing) {
  // Without a result there is nothing to match, so the zoom and the position stay as the load left
  // them.
  QTest::keyClick(Form1->Widget(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 1.0);
  EXPECT_TRUE(ShowsSource(0, 0, 1));
}

namespace {

// Each test starts linked-view checks from a complete 2700 × 2100 result of the loaded source at
// factor 3.
class LinkedViewsTest : public SourceViewTest {
 protected:
  void SetUp() override {
    SourceViewTest::SetUp();
    Click(Form1->SpeedButton2);
    Click(Form1->BitBtn3);  // 2700 × 2100
    ASSERT_TRUE(ResultComplete);
  }
  static void CtrlL() { QTest::keyClick(Form1->Widget(), Qt::Key_L, Qt::ControlModifier); }
  static PicturePoint SourceCentre() {
    // The source view has no scroll bars of its own, so it passes nullptr for both; the result
    // view's centre is (400, 400).
    return PictureAt(Form1->PaintBox1, *SourceBitmap, nullptr, nullptr, TPoint{200, 200});
  }
  static PicturePoint ResultCentre() {
    return PictureAt(Form1->PaintBox2, *ResultBitmap, Form1->Hscrollbar, Form1->Vscrollbar,
                     TPoint{400, 400});
  }
  // Both views on the same place of the picture, to the screen pixel: their centres on one
  // point, each source pixel as large as its 3 × 3 cell.
  static ::testing::AssertionResult SamePlace() {
    const double source_zoom = Form1->PaintBox1->Zoom();
    const double result_zoom = Form1->PaintBox2->Zoom();
    // Each source pixel becomes a 3 × 3 result cell, so the source must be enlarged exactly three
    // times as much as the result.
    if (std::abs(source_zoom - 3 * result_zoom) > 1e-9) {
      return ::testing::AssertionFailure()
             << "zooms " << source_zoom << " and " << result_zoom << " are not 3 : 1";
    }
    const PicturePoint source = SourceCentre();
    const PicturePoint result = ResultCentre();
    // result.X / 3 is the result's centre in source pixels; the difference to the source centre,
    // times source_zoom, is the gap in screen pixels, and up to half a pixel is allowed.
    const double off_x = (result.X / 3 - source.X) * source_zoom;
    const double off_y = (result.Y / 3 - source.Y) * source_zoom;
    if (std::abs(off_x) > 0.5 + 1e-6 || std::abs(off_y) > 0.5 + 1e-6) {
      return ::testing::AssertionFailure()
             << "the centres are " << off_x << ", " << off_y << " screen pixels apart";
    }
    return ::testing::AssertionSuccess();
  }
  static void ResultWheel(int angle, Qt::KeyboardModifiers modifiers, QPointF at) {
    QWidget* view = Form1->PaintBox2->Widget();
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
  }
  static void ResultDrag(QPoint from, QPoint to) {
    QWidget* view = Form1->PaintBox2->Widget();
    // A press, then one move with the left button held, sent by hand, then a release at the target
    // point.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
  }
};

}  // namespace

TEST_F(LinkedViewsTest, EitherViewMovesTheOtherUntilCtrlLIsPressedAgain) {
  CtrlL();
  ASSERT_TRUE(Form1->linkbutton->Down());
  EXPECT_TRUE(SamePlace());
  // Each step moves or zooms one of the views in its own way; after every step the other view must
  // have followed, and the link must still be on.
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"the result's bar", [] { Form1->Hscrollbar->UserMoveTo(1234); }},
      {"the result's wheel",
       [] {
         ResultWheel(-120, Qt::NoModifier, {300, 300});
       }},
      {"a drag of the source",
       [] {
         Mouse(QEvent::MouseButtonPress, {300, 300});
         Mouse(QEvent::MouseMove, {250, 220});
         Mouse(QEvent::MouseButtonRelease, {250, 220});
       }},
      {"the source's wheel", [] { Wheel(-120, Qt::ShiftModifier); }},
      {"zooming the result in",
       [] {
         ResultWheel(120, Qt::ControlModifier, {123, 456});
       }},
      {"zooming the result in again",
       [] {
         ResultWheel(120, Qt::ControlModifier, {700, 50});
       }},
      {"zooming the source in", [] { Wheel(120, Qt::ControlModifier); }},
      {"a drag of the result",
       [] {
         ResultDrag({500, 500}, {430, 561});
       }},
      {"zooming the source out", [] { Wheel(-240, Qt::ControlModifier); }},
      {"Ctrl+0", [] { QTest::keyClick(Form1->Widget(), Qt::Key_0, Qt::ControlModifier); }},
      // The fitted result cannot move: the source comes back to its place.
      {"zooming the source in by a corner",
       [] {
         QWidget* view = Form1->PaintBox1->Widget();
         const QPointF corner(20, 20);
         QWheelEvent event(corner, view->mapToGlobal(corner), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(view, &event);
       }},
      {"a drag of the source past what the result shows",
       [] {
         Mouse(QEvent::MouseButtonPress, {100, 100});
         Mouse(QEvent::MouseMove, {390, 390});
         Mouse(QEvent::MouseButtonRelease, {390, 390});
       }},
      {"Ctrl+1", [] { QTest::keyClick(Form1->Widget(), Qt::Key_1, Qt::ControlModifier); }},
      {"a new GO", [] { Click(Form1->BitBtn3); }},
  };
  for (const auto& step : steps) {
    // Names the step in any failure reported inside the loop.
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(SamePlace());
    EXPECT_TRUE(Form1->linkbutton->Down());
  }
  EXPECT_TRUE(errors.empty());

  // Pressed again, the views go their own ways.
  CtrlL();
  EXPECT_FALSE(Form1->linkbutton->Down());
  const QPoint source_at = Position();
  Form1->Hscrollbar->UserMoveTo(Form1->Hscrollbar->Position() + 300);
  EXPECT_EQ(Position(), source_at);
}

TEST_F(LinkedViewsTest, TheLinkOutlastsALoadAndHoldsAgainFromTheNextGo) {
  Click(Form1->linkbutton);
  ASSERT_TRUE(Form1->linkbutton->Down());
  AnswerDialogs({folder.Bmp("other.bmp", 500, 400)});
  Click(Form1->BitBtn1);
  ASSERT_TRUE(ImageLoaded);
  // The result is not the new picture's: the source view shows the load as a load does.
  EXPECT_TRUE(Form1->linkbutton->Down());
  // The load resets the source view to the top-left corner at 1 : 1 even though the link stays on.
  EXPECT_EQ(Position(), QPoint(0, 0));
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 1.0);
  // While the result still belongs to the old picture, moving the result view does not move the
  // source.
  Form1->Hscrollbar->UserMoveTo(500);
  EXPECT_EQ(Position(), QPoint(0, 0));
  // From this GO on, the result is the new picture's and the link holds again.
  Click(Form1->BitBtn3);
  Form1->Vscrollbar->UserMoveTo(321);
  EXPECT_TRUE(SamePlace());
  // The button's own click switches it off again.
  Click(Form1->linkbutton);
  EXPECT_FALSE(Form1->linkbutton->Down());
}
