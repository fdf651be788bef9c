// The window on screens of any size: as laid out where that fits, moved onto the screen
// where it would lie partly off it, and scrolled inside a smaller window where the screen is
// too small, so that every control can still be reached.

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "platform/ui/window_fit.h"
#include "tests/app/window_fixture.h"

namespace {

constexpr QPoint kDesigned(535, 107);
constexpr QSize kClient(1276, 861);
constexpr QMargins kFrame(1, 24, 1, 5);  // left, top, right, bottom
constexpr int kBar = 16;

struct FitCase {
  const char* name;
  QRect available;
  WindowPlacement expected;
};

const FitCase kFitCases[] = {
    {"FullHdKeepsTheDesign", {0, 0, 1920, 1080}, {{535, 107}, kClient}},
    {"TaskbarLeavesRoomEnough", {0, 0, 1920, 1040}, {{535, 107}, kClient}},
    {"NarrowerScreenMovesItLeft", {0, 0, 1600, 1000}, {{322, 107}, kClient}},
    // Too low: a vertical bar scrolls the client area, and the width grows to hold it.
    {"LaptopScrollsDownOnly", {0, 0, 1366, 768}, {{72, 0}, {1292, 739}}},
    {"SmallScreenScrollsBothWays", {0, 0, 1024, 768}, {{0, 0}, {1022, 739}}},
    {"TooNarrowOnlyScrollsAcross", {0, 0, 1200, 1000}, {{0, 94}, {1198, 877}}},
    {"SecondScreenToTheRight", {1920, 0, 1366, 768}, {{1920, 0}, {1292, 739}}},
};

class FitWindowTest : public ::testing::TestWithParam<FitCase> {};

}  // namespace

TEST_P(FitWindowTest, PlacesTheFrameWhollyOnTheAvailableArea) {
  const FitCase& c = GetParam();
  const WindowPlacement placement = FitWindow(kDesigned, kClient, kFrame, c.available, kBar);
  EXPECT_EQ(placement.FramePosition, c.expected.FramePosition);
  EXPECT_EQ(placement.ClientSize, c.expected.ClientSize);
  const QRect frame(placement.FramePosition, placement.ClientSize.grownBy(kFrame));
  EXPECT_TRUE(c.available.contains(frame));
}

INSTANTIATE_TEST_SUITE_P(Cases, FitWindowTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs on whatever screen the offscreen platform was given (see CMakeLists.txt).
class WindowOnScreen : public WindowTest {};

TEST_F(WindowOnScreen, LiesOnTheScreenAsDesignedOrScrolled) {
  QWidget* window = Form1->Window();
  const QRect available = window->screen()->availableGeometry();
  const QMargins frame = window->windowHandle()->frameMargins();
  EXPECT_TRUE(available.contains(window->frameGeometry()))
      << "available " << available.width() << " x " << available.height();
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // fixed size
  EXPECT_EQ(Form1->ClientWidth(), 1276);                    // the client area keeps its layout
  EXPECT_EQ(Form1->ClientHeight(), 861);
  if (available.contains(QRect(kDesigned, kClient.grownBy(frame)))) {
    EXPECT_EQ(window->pos(), kDesigned);
    EXPECT_EQ(window->size(), kClient);
  } else {
    EXPECT_TRUE(window->size().width() < kClient.width() + kBar + 1 &&
                window->size().height() < kClient.height() + kBar + 1);
  }
}

TEST_F(WindowOnScreen, EveryControlCanBeReachedByThePointer) {
  auto* area = qobject_cast<QScrollArea*>(Form1->Window());
  ASSERT_NE(area, nullptr);
  const QRect available = area->screen()->availableGeometry();
  for (int i = 0; i < Form1->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Form1->Components(i));
    if (!control)
      continue;
    SCOPED_TRACE(control->Name());
    QWidget* widget = control->Widget();
    // Both inner corners, each scrolled into view in turn.
    for (const QPoint corner : {QPoint(1, 1), QPoint(widget->width() - 2, widget->height() - 2)}) {
      const QPoint in_client = widget->mapTo(Form1->Widget(), corner);
      area->ensureVisible(in_client.x(), in_client.y(), 4, 4);
      const QPoint on_screen = widget->mapToGlobal(corner);
      EXPECT_TRUE(available.contains(on_screen));
      const QPoint in_view = widget->mapTo(area->viewport(), corner);
      EXPECT_TRUE(area->viewport()->rect().contains(in_view));
      QWidget* hit = area->viewport()->childAt(in_view);
      EXPECT_TRUE(hit == widget || widget->isAncestorOf(hit));
    }
  }
}
