// The window without a mouse: arrows, Home and End on a focused scroll bar, Return and
// Space on a focused button, a visible cue where the focus is, and Ctrl+Q.

#include <QApplication>
#include <QTest>

#include "tests/app/window_fixture.h"

namespace {

// Each test starts with the window active, waiting until it really is, so that key clicks reach
// the widget that has the focus.
class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  }
  // Press sends the key to whatever widget has the focus, or to the window itself when none has,
  // so a test chooses where a key lands by calling setFocus first.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : Form1->Widget(), key, modifiers);
  }
};

// One case of the parameterised bar test; name becomes the generated test's name, and vertical
// picks Vscrollbar over Hscrollbar.
struct BarKey {
  const char* name;
  bool vertical;
  Qt::Key key;
  int position;  // after the key, from 50 of 0 … 100
};

// Arrows move one step from 50 (to 51 or 49); Home and End reach the ends, 0 and 100. PageDown
// from 50 landing on 100 and PageUp on 0 means a page step from 50 reaches or passes the end and
// stops there.
const BarKey kBarKeys[] = {
    {"RightMovesTheHorizontalBarRight", false, Qt::Key_Right, 51},
    {"LeftMovesTheHorizontalBarLeft", false, Qt::Key_Left, 49},
    {"DownMovesTheVerticalBarDown", true, Qt::Key_Down, 51},
    {"UpMovesTheVerticalBarUp", true, Qt::Key_Up, 49},
    {"HomeGoesToTheHorizontalMin", false, Qt::Key_Home, 0},
    {"EndGoesToTheHorizontalMax", false, Qt::Key_End, 100},
    {"HomeGoesToTheVerticalMin", true, Qt::Key_Home, 0},
    {"EndGoesToTheVerticalMax", true, Qt::Key_End, 100},
    {"PageDownStepsAView", true, Qt::Key_PageDown, 100},
    {"PageUpStepsAView", true, Qt::Key_PageUp, 0},
};

class BarKeyTest : public KeyboardTest, public ::testing::WithParamInterface<BarKey> {};

}  // namespace

TEST_P(BarKeyTest, MovesTheFocusedBarAndRaisesItsChange) {
  // The bar is set to 50 before OnChange is hooked, so that setting move is never recorded.
  TScrollBar* bar = GetParam().vertical ? Form1->Vscrollbar : Form1->Hscrollbar;
  bar->SetPosition(50);
  std::vector<int> changes;
  // The handler reads Position when it runs, so the single recorded value equal to the final
  // position shows one change per key, raised after the move.
  bar->OnChange = [&](TObject*) { changes.push_back(bar->Position()); };
  bar->Widget()->setFocus();
  Press(GetParam().key);
  EXPECT_EQ(bar->Position(), GetParam().position);
  EXPECT_EQ(changes, std::vector<int>{GetParam().position});
}

// Each instance is named after its case's name field instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, BarKeyTest, ::testing::ValuesIn(kBarKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ReturnEnterAndSpaceClickTheFocusedButton) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    // Cleared on each round so every key's effect is seen afresh; with no picture loaded BitBtn3
    // writes "no image loaded".
    Form1->msglabel->SetCaption("");
    Form1->BitBtn3->Widget()->setFocus();
    Press(key);
    EXPECT_EQ(Form1->msglabel->Caption(), "no image loaded");
    // The source side's "clear" empties the status line again.
    Form1->BitBtn5->Widget()->setFocus();
    Press(key);
    EXPECT_EQ(Form1->msglabel->Caption(), "");
  }
  // None of the three keys on either button opens a dialog.
  EXPECT_EQ(dialogs_shown, 0);
}

// Return on a focused bar neither clicks a button nor moves the bar from its starting 0.
TEST_F(KeyboardTest, ReturnOnAScrollBarClicksNothing) {
  Form1->Hscrollbar->Widget()->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  EXPECT_EQ(Form1->Hscrollbar->Position(), 0);
}

TEST_F(KeyboardTest, TabShowsWhereTheFocusIsAndAClickHidesIt) {
  Form1->BitBtn1->Widget()->setFocus();
  // Focus given by setFocus sets no mark; only keyboard moves do.
  EXPECT_EQ(Form1->MarkedControl(), nullptr);  // not moved by the keyboard yet
  Press(Qt::Key_Tab);
  ASSERT_EQ(Form1->MarkedControl(), Form1->BitBtn2->Widget());
  // A ring just outside the button, the button itself as it was.
  const QImage shown = Grab();
  const TRect button = BoundsOf(Form1->BitBtn2);
  const QRgb ring = Form1->Widget()->palette().color(QPalette::Highlight).rgb();
  EXPECT_TRUE(OutlineIs(shown, button.Left - 1, button.Top - 1, button.Right, button.Bottom, ring));
  EXPECT_TRUE(
      OutlineIs(shown, button.Left - 2, button.Top - 2, button.Right + 1, button.Bottom + 1, ring));
  // Three tabs from BitBtn2 reach Vscrollbar, and one Backtab back reaches Hscrollbar, so
  // Hscrollbar comes just before Vscrollbar in the tab order.
  for (int i = 0; i < 3; ++i)
    Press(Qt::Key_Tab);
  EXPECT_EQ(Form1->MarkedControl(), Form1->Vscrollbar->Widget());
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Form1->MarkedControl(), Form1->Hscrollbar->Widget());
  // A mouse click removes the mark.
  QTest::mouseClick(Form1->BitBtn5->Widget(), Qt::LeftButton);
  EXPECT_EQ(Form1->MarkedControl(), nullptr);
}

// Ctrl+Q hides the window even from a focused scroll bar, without reporting any error.
TEST_F(KeyboardTest, CtrlQClosesTheWindow) {
  Form1->Hscrollbar->Widget()->setFocus();
  Press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Form1->Widget()->isVisible());
  EXPECT_TRUE(errors.empty());
}
