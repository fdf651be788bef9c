// Zooming the result view: Ctrl and the wheel around the pointer, Ctrl+plus and Ctrl+minus
// around the view's centre, Ctrl+0 to fit and Ctrl+1 for 1:1. Enlarged, each result pixel
// is a sharp square; reduced, the mean of the pixels it covers. The bars, the wheel, the
// drag and the tooltip keep working in result pixels.

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

constexpr int kViewLeft = 432;
constexpr int kViewTop = 16;

class ZoomTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  }
  // "x 3" on a `width` × `height` source.
  void Enlarge(int width, int height) {
    AnswerDialogs({folder.Bmp("source.bmp", width, height)});
    Click(Form1->BitBtn1);
    Click(Form1->SpeedButton2);
    Click(Form1->BitBtn3);
    ASSERT_NE(ResultBitmap, nullptr);
  }
  static QWidget* View() { return Form1->PaintBox2->Widget(); }
  static void Wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF point(at);
    QWheelEvent event(point, View()->mapToGlobal(point), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &event);
  }
  static void ZoomWheel(QPoint at, int notches) { Wheel(at, 120 * notches, Qt::ControlModifier); }
  static void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : Form1->Widget(), key, Qt::ControlModifier);
  }
  static void PlaceAt(int x, int y) {
    Form1->Hscrollbar->SetPosition(x);
    Form1->Vscrollbar->SetPosition(y);
  }
  static QPoint Positions() {
    return QPoint(Form1->Hscrollbar->Position(), Form1->Vscrollbar->Position());
  }
  static QPoint Ranges() { return QPoint(Form1->Hscrollbar->Max(), Form1->Vscrollbar->Max()); }
  static QRgb Opaque(std::uint32_t word) { return 0xFF000000u | word; }
  // At a whole-number zoom, view pixel (i, j) shows result pixel (left + i / zoom, top + j /
  // zoom), counted from the view's picture shift; checked on a grid that meets the view's
  // edges.
  bool ViewShowsSquares(int left, int top, int zoom) const {
    const QImage shown = Grab();
    const TPoint shift = Form1->PaintBox2->PictureShift();
    for (int j = 0; j < 800; j += 13) {
      for (int i = 0; i < 800; i += 13) {
        for (const QPoint at : {QPoint(i, j), QPoint(799, j), QPoint(i, 799)}) {
          const QRgb expected = Opaque(ResultBitmap->Pixel(left + (at.x() + shift.X) / zoom,
                                                           top + (at.y() + shift.Y) / zoom));
          if (shown.pixel(kViewLeft + at.x(), kViewTop + at.y()) != expected)
            return false;
        }
      }
    }
    return true;
  }
  // The result pixel the tooltip names at (x, y) of the view.
  static QPoint TooltipPixel(int x, int y) {
    const std::string text = Form1->PaintBox2->PictureHintAt(x, y);
    QPoint pixel(-1, -1);
    const auto at = text.find("\nat ");
    if (at != std::string::npos) {
      int px = 0, py = 0;
      if (std::sscanf(text.c_str() + at, "\nat %d, %d", &px, &py) == 2)
        pixel = QPoint(px, py);
    }
    return pixel;
  }
  PictureFolder folder;
};

// The mean of the result's `size` × `size` block at (x, y), a channel at a time, rounded.
QRgb BlockMean(int x, int y, int size) {
  unsigned sums[3] = {0, 0, 0};
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      const std::uint32_t word = ResultBitmap->Pixel(x + i, y + j);
      sums[0] += (word >> 16) & 0xFF;
      sums[1] += (word >> 8) & 0xFF;
      sums[2] += word & 0xFF;
    }
  }
  const unsigned count = size * size;
  return qRgb((sums[0] + count / 2) / count, (sums[1] + count / 2) / count,
              (sums[2] + count / 2) / count);
}

}  // namespace

TEST_F(ZoomTest, CtrlZeroFitsTheWholeResultSmoothlyReducedAndCentred) {
  Enlarge(800, 600);  // 2400 × 1800: a third of its size fits, 800 × 600
  PlaceAt(700, 500);
  Press(Qt::Key_0);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0 / 3);
  EXPECT_EQ(Ranges(), QPoint(0, 0));
  EXPECT_EQ(Positions(), QPoint(0, 0));
  const QImage shown = Grab();
  constexpr int kMarginHeight = 100;
  for (const QPoint at : {QPoint(0, 0), QPoint(799, 0), QPoint(123, 456), QPoint(799, 599)})
    EXPECT_EQ(shown.pixel(kViewLeft + at.x(), kViewTop + kMarginHeight + at.y()),
              BlockMean(3 * at.x(), 3 * at.y(), 3));
  // Above and below the result, a grey margin.
  constexpr QRgb kMargin = 0xFF808080;
  EXPECT_TRUE(
      AllPixels(shown, Rect(kViewLeft, kViewTop, kViewLeft + 800, kViewTop + 100), kMargin));
  EXPECT_TRUE(
      AllPixels(shown, Rect(kViewLeft, kViewTop + 700, kViewLeft + 800, kViewTop + 800), kMargin));
  EXPECT_EQ(TooltipPixel(100, 300), QPoint(300, 600));
  EXPECT_EQ(TooltipPixel(100, 750), QPoint(-1, -1));
  EXPECT_EQ(TooltipPixel(100, 50), QPoint(-1, -1));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ZoomTest, CtrlWheelZoomsInAroundThePointerInSharpSquares) {
  Enlarge(800, 600);
  PlaceAt(500, 500);
  const QPoint pointer(400, 300);
  ZoomWheel(pointer, 1);  // 1.5 : 1
  ZoomWheel(pointer, 1);  // 2 : 1
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 2.0);
  // The result pixel under the pointer, (900, 800) at 1:1, stays under it.
  const QPoint under = TooltipPixel(pointer.x(), pointer.y());
  EXPECT_LE(std::abs(under.x() - 900), 1);
  EXPECT_LE(std::abs(under.y() - 800), 1);
  EXPECT_EQ(Ranges(), QPoint(2000, 1400));
  EXPECT_TRUE(ViewShowsSquares(Positions().x(), Positions().y(), 2));
  // Turning the wheel back zooms out the same way.
  ZoomWheel(pointer, -2);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0);
  EXPECT_LE(std::abs(TooltipPixel(pointer.x(), pointer.y()).x() - 900), 2);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ZoomTest, ZoomsInUpToThirtyTwoToOneAndOutDownToFit) {
  Enlarge(800, 600);
  for (int i = 0; i < 20; ++i)
    Press(Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 32.0);
  EXPECT_TRUE(ViewShowsSquares(Positions().x(), Positions().y(), 32));
  const TPoint shift = Form1->PaintBox2->PictureShift();
  EXPECT_EQ(TooltipPixel(799, 799),
            Positions() + QPoint((799 + shift.X) / 32, (799 + shift.Y) / 32));
  for (int i = 0; i < 30; ++i)
    Press(Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0 / 3);
}

TEST_F(ZoomTest, CtrlOneShowsOneToOneAroundTheCentre) {
  Enlarge(800, 600);
  Press(Qt::Key_0);
  Press(Qt::Key_1);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0);
  // The centre of the fitted, centred view showed result pixel (1200, 900), the result's
  // centre; it stays at the centre.
  EXPECT_EQ(Ranges(), QPoint(1600, 1000));
  EXPECT_EQ(Positions(), QPoint(800, 500));
  EXPECT_TRUE(ViewShowsSquares(800, 500, 1));
}

TEST_F(ZoomTest, ASmallResultIsEnlargedToFit) {
  Enlarge(70, 46);  // 210 × 138
  Press(Qt::Key_0);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 800.0 / 210);
  // 526 rows high, in the view's middle.
  EXPECT_EQ(TooltipPixel(0, 137), QPoint(0, 0));
  EXPECT_EQ(TooltipPixel(799, 137 + 525), QPoint(209, 137));
  EXPECT_EQ(TooltipPixel(0, 136), QPoint(-1, -1));
  const QImage shown = Grab();
  EXPECT_EQ(shown.pixel(kViewLeft + 799, kViewTop + 137 + 525),
            Opaque(ResultBitmap->Pixel(209, 137)));
  // Zooming out stops at 1:1 for a result smaller than the view.
  for (int i = 0; i < 10; ++i)
    Press(Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0);
}

TEST_F(ZoomTest, WheelAndDragMoveInResultPixelsWhenZoomed) {
  Enlarge(800, 600);
  PlaceAt(500, 500);
  Press(Qt::Key_Plus);
  Press(Qt::Key_Plus);  // 2 : 1
  PlaceAt(500, 500);
  Wheel(QPoint(400, 400), -120, Qt::NoModifier);  // 40 view pixels: 20 result pixels
  EXPECT_EQ(Positions(), QPoint(500, 520));
  const auto mouse = [](QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  };
  mouse(QEvent::MouseButtonPress, {400, 400});
  mouse(QEvent::MouseMove, {300, 460});
  mouse(QEvent::MouseButtonRelease, {300, 460});
  EXPECT_EQ(Positions(), QPoint(550, 490));
  EXPECT_TRUE(ViewShowsSquares(550, 490, 2));
}

TEST_F(ZoomTest, ThePageStepIsOneViewAtEveryZoom) {
  Enlarge(800, 600);
  auto* across = static_cast<QScrollBar*>(Form1->Hscrollbar->Widget());
  auto* down = static_cast<QScrollBar*>(Form1->Vscrollbar->Widget());
  PlaceAt(0, 0);
  across->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Positions(), QPoint(800, 0));
  Press(Qt::Key_Plus);
  Press(Qt::Key_Plus);  // 2 : 1, 400 result pixels a view
  PlaceAt(0, 0);
  down->setFocus();
  QTest::keyClick(down, Qt::Key_PageDown);
  across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Positions(), QPoint(1, 400));
  EXPECT_TRUE(ViewShowsSquares(1, 400, 2));
}

TEST_F(ZoomTest, GoShowsTheNewResultOneToOneFromItsCorner) {
  Enlarge(800, 600);
  Press(Qt::Key_0);
  Click(Form1->BitBtn3);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0);
  EXPECT_EQ(Ranges(), QPoint(1600, 1000));
  EXPECT_EQ(Positions(), QPoint(0, 0));
  EXPECT_TRUE(ViewShowsSquares(0, 0, 1));
}

TEST_F(ZoomTest, BeforeAnyResultZoomingDoesNothing) {
  ZoomWheel(QPoint(400, 400), 1);
  Press(Qt::Key_0);
  EXPECT_DOUBLE_EQ(Form1->PaintBox2->Zoom(), 1.0);
  EXPECT_EQ(ResultBitmap, nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ZoomTest, TheTextsBesideTheViewsTellSizeFactorAndZoomAtEveryStep) {
  Enlarge(800, 600);  // 2400 × 1800
  const auto result_text = [] { return Form1->resultlabel->Caption(); };
  EXPECT_EQ(result_text(), "2400 × 1800, x 3, 100 %");
  EXPECT_EQ(Form1->sourcelabel->Caption(), "800 × 600, 100 %");
  Press(Qt::Key_0);
  EXPECT_EQ(result_text(), "2400 × 1800, x 3, 33 %");
  EXPECT_EQ(Form1->sourcelabel->Caption(), "800 × 600, 50 %");
  Press(Qt::Key_1);
  EXPECT_EQ(result_text(), "2400 × 1800, x 3, 100 %");
  ZoomWheel(QPoint(400, 400), 1);
  EXPECT_EQ(result_text(), "2400 × 1800, x 3, 150 %");
  ZoomWheel(QPoint(400, 400), -2);
  EXPECT_EQ(result_text(), "2400 × 1800, x 3, 67 %");
  for (int i = 0; i < 20; ++i)
    Press(Qt::Key_Plus);
  EXPECT_EQ(result_text(), "2400 × 1800, x 3, 3200 %");
  // Beside the views, never over their pixels.
  const TRect text = BoundsOf(Form1->resultlabel);
  const TRect bar = BoundsOf(Form1->Hscrollbar);
  EXPECT_GE(text.Top, bar.Bottom);
  EXPECT_LE(text.Bottom, Form1->ClientHeight());
  EXPECT_LE(BoundsOf(Form1->sourcelabel).Bottom, Form1->PaintBox1->Top() - 2);
}

TEST_F(ZoomTest, CtrlZeroCentresTheSourceInItsViewToo) {
  Enlarge(300, 200);  // in the 400 × 400 source view: 400 × 267 at 4 : 3
  Press(Qt::Key_0);
  EXPECT_DOUBLE_EQ(Form1->PaintBox1->Zoom(), 4.0 / 3);
  const auto source_pixel = [](int x, int y) {
    const std::string text = Form1->PaintBox1->PictureHintAt(x, y);
    const auto at = text.find("\nat ");
    return at == std::string::npos ? std::string() : text.substr(at + 4, text.find('\n', at + 1));
  };
  EXPECT_EQ(source_pixel(0, 65), "");
  EXPECT_EQ(source_pixel(0, 66).substr(0, 4), "0, 0");
  EXPECT_EQ(source_pixel(399, 332).substr(0, 8), "299, 199");
  EXPECT_EQ(source_pixel(0, 334), "");
  const QImage shown = Grab();
  const QPoint corner(Form1->PaintBox1->Left(), Form1->PaintBox1->Top());
  EXPECT_TRUE(AllPixels(shown, Rect(corner.x(), corner.y(), corner.x() + 400, corner.y() + 66),
                        0xFF808080));
  // The result, 900 × 600 at 8 : 9, in the middle of its view as well.
  EXPECT_EQ(TooltipPixel(0, 133), QPoint(0, 0));
  EXPECT_EQ(TooltipPixel(0, 132), QPoint(-1, -1));
}
