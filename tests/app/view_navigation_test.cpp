// Looking around a large result as in an image viewer: the wheel and a left-button drag
// over the result view move the scroll bars, and the bars' change handler draws the view.

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/core/exception.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

constexpr int kStep = 40;  // pixels per notch of the wheel, as the README states

// Tests drive the result view only by Qt events sent straight to its widget, then read bar
// positions and a grab.
class ViewNavigationTest : public WindowTest {
 protected:
  // A 2400 × 1800 result: the bars reach 1600 and 1000.
  void SetUp() override {
    WindowTest::SetUp();
    // The one queued answer goes to BitBtn1's file dialog; SpeedButton2 is chosen before BitBtn3
    // runs.
    AnswerDialogs({folder.Bmp("source.bmp", 800, 600)});
    Click(Form1->BitBtn1);
    Click(Form1->SpeedButton2);
    Click(Form1->BitBtn3);
    ASSERT_NE(ResultBitmap, nullptr);
    // 1600 = 2400 − 800 and 1000 = 1800 − 800: the result size less the 800-pixel view.
    ASSERT_EQ(Form1->Hscrollbar->Max(), 1600);
    ASSERT_EQ(Form1->Vscrollbar->Max(), 1000);
  }
  static QWidget* View() { return Form1->PaintBox2->Widget(); }
  // An empty pixel delta leaves only the angle to count; the global position is mapped from the
  // view as a real event carries it.
  static void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(400, 400);
    QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &event);
  }
  static void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, View()->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  }
  static void PlaceAt(int x, int y) {
    Form1->Hscrollbar->SetPosition(x);
    Form1->Vscrollbar->SetPosition(y);
  }
  static QPoint Positions() {
    return QPoint(Form1->Hscrollbar->Position(), Form1->Vscrollbar->Position());
  }
  // The view shows result pixel (left + i, top + j) at (i, j), checked on a grid that meets
  // every edge.
  bool ViewShowsResultFrom(int left, int top) const {
    const QImage shown = Grab();
    // Steps of 7 from 0 reach 798 but never 799, so the last pixel of the view is checked
    // separately after the loop.
    for (int j = 0; j < 800; j += 7) {
      for (int i = 0; i < 800; i += 7) {
        // The view sits at (432, 16); alpha is ORed in because the RGB32 grab reads every pixel
        // back with alpha 0xFF.
        const QRgb expected = 0xFF000000u | ResultBitmap->Pixel(left + i, top + j);
        if (shown.pixel(432 + i, 16 + j) != expected)
          return false;
      }
    }
    return shown.pixel(432 + 799, 16 + 799) ==
           (0xFF000000u | ResultBitmap->Pixel(left + 799, top + 799));
  }
  PictureFolder folder;
};

struct WheelCase {
  const char* name;
  QPoint angle;  // eighths of a degree, as the wheel reports them
  Qt::KeyboardModifiers modifiers;
  QPoint moved;  // how far the bars' positions move from 500, 500
};

// Movement is the negated angle scaled by kStep per 120 eighths: -30 across gives 30 × 40 / 120 =
// 10 to the right, and 45 down gives -45 × 40 / 120 = -15, upwards.
const WheelCase kWheelCases[] = {
    {"NotchTowardsTheUserScrollsDown", {0, -120}, Qt::NoModifier, {0, kStep}},
    {"NotchAwayScrollsUp", {0, 120}, Qt::NoModifier, {0, -kStep}},
    {"ShiftTurnsTheWheelSideways", {0, -120}, Qt::ShiftModifier, {kStep, 0}},
    {"SidewaysWheelScrollsHorizontally", {-120, 0}, Qt::NoModifier, {kStep, 0}},
    {"ThreeNotchesAtOnce", {0, -360}, Qt::NoModifier, {0, 3 * kStep}},
    {"FineWheelInSmallSteps", {-30, 45}, Qt::NoModifier, {kStep / 4, -kStep * 3 / 8}},
};

class WheelTest : public ViewNavigationTest, public ::testing::WithParamInterface<WheelCase> {};

}  // namespace

TEST_P(WheelTest, MovesTheBarsAndTheViewFollows) {
  // Starting at 500, 500 keeps every case's move inside 0 to 1600 and 0 to 1000, so no case is
  // clamped.
  PlaceAt(500, 500);
  Wheel(GetParam().angle, GetParam().modifiers);
  const QPoint expected = QPoint(500, 500) + GetParam().moved;
  EXPECT_EQ(Positions(), expected);
  EXPECT_TRUE(ViewShowsResultFrom(expected.x(), expected.y()));
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTest, ::testing::ValuesIn(kWheelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewNavigationTest, WheelKeepsPartNotchesForTheNextTurn) {
  // Two half notches of 60 eighths add up to 120, one full notch, and so one step of 40 pixels.
  PlaceAt(500, 500);
  Wheel({0, -60});
  Wheel({0, -60});
  EXPECT_EQ(Positions(), QPoint(500, 500 + kStep));
}

TEST_F(ViewNavigationTest, WheelStopsAtTheEndsOfTheRange) {
  // Down from 990 would reach 1030 and left from 10 would reach -30; both stop at the ends.
  PlaceAt(10, 990);
  Wheel({0, -120});
  Wheel({120, 0});
  EXPECT_EQ(Positions(), QPoint(0, 1000));
  EXPECT_TRUE(ViewShowsResultFrom(0, 1000));
}

TEST_F(ViewNavigationTest, WheelOverTheSourceViewScrollsNothing) {
  PlaceAt(500, 500);
  const QPointF at(100, 100);
  QWheelEvent event(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Form1->PaintBox1->Widget(), &event);
  EXPECT_EQ(Positions(), QPoint(500, 500));
}

TEST_F(ViewNavigationTest, LeftDragPansWithTheHandCursor) {
  PlaceAt(500, 500);
  Mouse(QEvent::MouseButtonPress, {400, 400});
  EXPECT_EQ(View()->cursor().shape(), Qt::ClosedHandCursor);
  // Bars move opposite to the pointer: from the press at (400, 400), (300, 450) gives 600, 450 and
  // (250, 330) gives 650, 570.
  Mouse(QEvent::MouseMove, {300, 450});
  // The picture follows the pointer: a drag to the left and down shows more to the right
  // and above.
  EXPECT_EQ(Positions(), QPoint(600, 450));
  Mouse(QEvent::MouseMove, {250, 330});
  EXPECT_EQ(Positions(), QPoint(650, 570));
  Mouse(QEvent::MouseButtonRelease, {250, 330});
  EXPECT_NE(View()->cursor().shape(), Qt::ClosedHandCursor);
  EXPECT_TRUE(ViewShowsResultFrom(650, 570));
  // Once released, moving the pointer pans no more.
  Mouse(QEvent::MouseMove, {0, 0});
  EXPECT_EQ(Positions(), QPoint(650, 570));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ViewNavigationTest, DragStaysWithinTheRange) {
  PlaceAt(20, 980);
  Mouse(QEvent::MouseButtonPress, {400, 400});
  // A move by (+300, -300) from the press would give (-280, 1280), which is held to (0, 1000).
  Mouse(QEvent::MouseMove, {700, 100});
  EXPECT_EQ(Positions(), QPoint(0, 1000));
  Mouse(QEvent::MouseButtonRelease, {700, 100});
  EXPECT_TRUE(ViewShowsResultFrom(0, 1000));
}

TEST_F(ViewNavigationTest, OtherButtonsDoNotDrag) {
  PlaceAt(500, 500);
  Mouse(QEvent::MouseButtonPress, {400, 400}, Qt::RightButton);
  Mouse(QEvent::MouseMove, {300, 300}, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, {300, 300}, Qt::RightButton);
  EXPECT_EQ(Positions(), QPoint(500, 500));
}

TEST_F(ViewNavigationTest, TheArrowsStepOnePixelAndTheTroughAView) {
  PlaceAt(500, 500);
  // triggerAction goes through the Qt bar, so this checks its single and page steps: across 500 +
  // 1 + 800 = 1301, down 501 + 800 = 1301 held to 1000.
  for (TScrollBar* bar : {Form1->Hscrollbar, Form1->Vscrollbar}) {
    auto* qt_bar = static_cast<QScrollBar*>(bar->Widget());
    qt_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    qt_bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  }
  EXPECT_EQ(Positions(), QPoint(1301, 1000));
  EXPECT_TRUE(ViewShowsResultFrom(1301, 1000));
}

TEST_F(ViewNavigationTest, AnErrorWhileDrawingReachesTheErrorBox) {
  // Replacing OnChange makes the wheel's bar move throw; the recorded text gains a closing full
  // stop, so "drawing failed" arrives as "drawing failed.".
  Form1->Vscrollbar->OnChange = [](TObject*) { throw EInvalidArgument("drawing failed"); };
  Wheel({0, -120});
  EXPECT_EQ(errors, (std::vector<std::string>{"drawing failed."}));
}
