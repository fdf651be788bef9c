// The scroll bar's change notification: raised at once whenever the position really
// changes, by the program or by the user, and never otherwise.

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "platform/core/exception.h"
#include "platform/ui/scroll_bar.h"
#include "tests/app/window_fixture.h"

namespace {

class ScrollBarTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    bar = Form1->Hscrollbar;
    bar->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, bar);
      positions.push_back(bar->Position());
    };
  }
  TScrollBar* bar = nullptr;
  std::vector<int> positions;
};

}  // namespace

TEST_F(ScrollBarTest, ProgramSettingsNotifyOnlyRealChanges) {
  bar->SetPosition(40);
  bar->SetPosition(40);
  bar->SetMax(30);  // clamps the position
  bar->SetMax(50);
  bar->SetPosition(0);
  bar->SetPosition(-5);
  EXPECT_EQ(positions, (std::vector<int>{40, 30, 0}));
}

TEST_F(ScrollBarTest, UserMovesNotifyWithTheNewPosition) {
  bar->SetMax(5);
  bar->SetLargeChange(2);
  auto* qt_bar = static_cast<QScrollBar*>(bar->Widget());
  qt_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  qt_bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  qt_bar->triggerAction(QAbstractSlider::SliderToMaximum);
  qt_bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(positions, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(bar->Position(), 5);
}

TEST_F(ScrollBarTest, RangeBelowMinimumIsRefusedAndChangesNothing) {
  bar->SetPosition(10);
  positions.clear();
  EXPECT_THROW(bar->SetMax(-1), EInvalidArgument);
  EXPECT_EQ(bar->Max(), 100);
  EXPECT_EQ(bar->Position(), 10);
  EXPECT_TRUE(positions.empty());
}

TEST_F(ScrollBarTest, AnErrorInTheHandlerReachesTheProgramsSetter) {
  bar->OnChange = [](TObject*) { throw EInvalidGraphicOperation("Scan line index out of range"); };
  EXPECT_THROW(bar->SetPosition(3), EInvalidGraphicOperation);
  EXPECT_EQ(bar->Position(), 3);
  // A user's move is shown by the error handler instead.
  static_cast<QScrollBar*>(bar->Widget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(errors, (std::vector<std::string>{"Scan line index out of range."}));
}

// The thumb is seen at a glance: much darker than its trough, at any scale factor (the test
// also runs at a scale factor of 2).
TEST_F(ScrollBarTest, TheThumbStandsOutFromItsTrough) {
  for (TScrollBar* shown : {Form1->Hscrollbar, Form1->Vscrollbar}) {
    shown->SetMax(1000);
    shown->SetLargeChange(200);
    shown->SetPosition(0);
    QWidget* widget = shown->Widget();
    widget->repaint();
    const QImage image = widget->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const bool across = shown->Kind() == sbHorizontal;
    const int length = across ? widget->width() : widget->height();
    // Along the middle of the bar: just past the start's arrow lies the thumb, near the end
    // only the trough.
    const auto grey_at = [&](int along) {
      const int middle = (across ? widget->height() : widget->width()) / 2;
      const QPoint at = across ? QPoint(along, middle) : QPoint(middle, along);
      return qGray(image.pixel(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio)));
    };
    EXPECT_GE(grey_at(length - 60) - grey_at(50), 80) << "ratio " << ratio;
  }
}

TEST_F(ScrollBarTest, WithNothingToMoveOverItShowsNoThumb) {
  bar->SetMax(0);
  QWidget* widget = bar->Widget();
  widget->repaint();
  const QImage image = widget->grab().toImage();
  const double ratio = image.devicePixelRatio();
  const int middle = widget->height() / 2;
  const auto grey_at = [&](int x) {
    return qGray(image.pixel(static_cast<int>(x * ratio), static_cast<int>(middle * ratio)));
  };
  EXPECT_LE(std::abs(grey_at(widget->width() / 2) - grey_at(widget->width() - 60)), 10);
  EXPECT_GE(grey_at(widget->width() / 2), 200);
}
