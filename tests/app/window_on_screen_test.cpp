// The window on screens of any size: as laid out where that fits, moved onto the screen
// where it would lie partly off it, and with a smaller result view where the screen is too
// small, so that every control is on the screen. It can be resized and maximised: the
// result view keeps its top-left corner and grows to the right and downwards.

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include "platform/ui/window_fit.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

constexpr QPoint kDesigned(535, 107);
constexpr QSize kClient(1276, 861);
constexpr QSize kMinimum(676, 690);
constexpr QMargins kFrame(1, 24, 1, 5);  // left, top, right, bottom

struct FitCase {
  const char* name;
  QRect available;
  WindowPlacement expected;
};

const FitCase kFitCases[] = {
    {"FullHdKeepsTheDesign", {0, 0, 1920, 1080}, {{535, 107}, kClient}},
    {"TaskbarLeavesRoomEnough", {0, 0, 1920, 1040}, {{535, 107}, kClient}},
    {"NarrowerScreenMovesItLeft", {0, 0, 1600, 1000}, {{322, 107}, kClient}},
    // Too low or too narrow: the client area takes the room there is.
    {"LaptopIsLower", {0, 0, 1366, 768}, {{88, 0}, {1276, 739}}},
    {"SmallScreenBothWays", {0, 0, 1024, 768}, {{0, 0}, {1022, 739}}},
    {"TooNarrowOnly", {0, 0, 1200, 1000}, {{0, 107}, {1198, 861}}},
    {"SecondScreenToTheRight", {1920, 0, 1366, 768}, {{1920, 0}, {1276, 739}}},
};

class FitWindowTest : public ::testing::TestWithParam<FitCase> {};

}  // namespace

TEST_P(FitWindowTest, PlacesTheFrameWhollyOnTheAvailableArea) {
  const FitCase& c = GetParam();
  const WindowPlacement placement = FitWindow(kDesigned, kClient, kMinimum, kFrame, c.available);
  EXPECT_EQ(placement.FramePosition, c.expected.FramePosition);
  EXPECT_EQ(placement.ClientSize, c.expected.ClientSize);
  const QRect frame(placement.FramePosition, placement.ClientSize.grownBy(kFrame));
  EXPECT_TRUE(c.available.contains(frame));
}

INSTANTIATE_TEST_SUITE_P(Cases, FitWindowTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitWindow, AScreenBelowTheMinimumGetsTheMinimumAtItsCorner) {
  const WindowPlacement placement =
      FitWindow(kDesigned, kClient, kMinimum, kFrame, QRect(0, 0, 640, 480));
  EXPECT_EQ(placement, (WindowPlacement{{0, 0}, kMinimum}));
}

// Runs on whatever screen the offscreen platform was given (see CMakeLists.txt).
class WindowOnScreen : public WindowTest {
 protected:
  // Every control lies inside the client area and on the screen, and none overlaps another.
  static void ExpectEveryControlOnScreen() {
    const QRect available = Form1->Window()->screen()->availableGeometry();
    const QRect client = Form1->Widget()->rect();
    std::vector<std::pair<std::string, QRect>> placed;
    for (int i = 0; i < Form1->ComponentCount(); ++i) {
      auto* control = dynamic_cast<TControl*>(Form1->Components(i));
      if (!control)
        continue;
      SCOPED_TRACE(control->Name());
      QWidget* widget = control->Widget();
      EXPECT_TRUE(client.contains(widget->geometry()));
      EXPECT_TRUE(available.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())));
      for (const auto& [name, rect] : placed)
        EXPECT_FALSE(rect.intersects(widget->geometry())) << "overlaps " << name;
      placed.emplace_back(control->Name(), widget->geometry());
    }
  }
};

TEST_F(WindowOnScreen, LiesOnTheScreenAsDesignedOrWithASmallerResultView) {
  QWidget* window = Form1->Window();
  const QRect available = window->screen()->availableGeometry();
  const QMargins frame = window->windowHandle()->frameMargins();
  EXPECT_TRUE(available.contains(window->frameGeometry()))
      << "available " << available.width() << " x " << available.height();
  if (available.contains(QRect(kDesigned, kClient.grownBy(frame)))) {
    EXPECT_EQ(window->pos(), kDesigned);
    EXPECT_EQ(window->size(), kClient);
    EXPECT_EQ(Form1->PaintBox2->Widget()->geometry(), QRect(432, 16, 800, 800));
  } else {
    EXPECT_LE(Form1->ClientWidth(), kClient.width());
    EXPECT_LE(Form1->ClientHeight(), kClient.height());
  }
  // The result view and its bars end where the designed layout puts them from the edges.
  EXPECT_EQ(Form1->ClientWidth() - Form1->PaintBox2->Left() - Form1->PaintBox2->Width(), 44);
  EXPECT_EQ(Form1->ClientHeight() - Form1->PaintBox2->Top() - Form1->PaintBox2->Height(), 45);
  ExpectEveryControlOnScreen();
}

TEST_F(WindowOnScreen, EveryControlStaysOnTheScreenDownToTheMinimum) {
  QWidget* window = Form1->Window();
  const QRect available = window->screen()->availableGeometry();
  const QMargins frame = window->windowHandle()->frameMargins();
  const QSize room = available.marginsRemoved(frame).size();
  window->move(available.topLeft());
  for (const QSize wanted : {QSize(1024, 700), kMinimum, QSize(900, 760)}) {
    const QSize size = wanted.boundedTo(room).expandedTo(kMinimum);
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    window->resize(size);
    EXPECT_EQ(Form1->ClientWidth(), size.width());
    ExpectEveryControlOnScreen();
  }
  Form1->Window()->resize(QSize(100, 100));
  EXPECT_EQ(Form1->Window()->size(), kMinimum);
}

TEST_F(WindowOnScreen, ALargerWindowShowsMoreOfTheResult) {
  PictureFolder folder;
  AnswerDialogs({folder.Bmp("source.bmp", 700, 400)});
  Click(Form1->BitBtn1);
  Click(Form1->SpeedButton2);
  Click(Form1->BitBtn3);  // 2100 × 1200
  ASSERT_TRUE(ResultComplete);
  EXPECT_TRUE(Form1->Window()->windowFlags() & Qt::WindowMaximizeButtonHint);
  Form1->Window()->resize(QSize(1800, 1000));
  // The view keeps its corner and grows right and down; its bars and "clear" follow.
  EXPECT_EQ(Form1->PaintBox2->Widget()->geometry(), QRect(432, 16, 1324, 939));
  EXPECT_EQ(Form1->Hscrollbar->Widget()->geometry(), QRect(432, 964, 1325, 16));
  EXPECT_EQ(Form1->Vscrollbar->Widget()->geometry(), QRect(1767, 16, 16, 940));
  EXPECT_EQ(Form1->BitBtn4->Widget()->geometry(), QRect(360, 923, 57, 25));
  EXPECT_EQ(Form1->Hscrollbar->Max(), 2100 - 1324);
  EXPECT_EQ(Form1->Vscrollbar->Max(), 1200 - 939);
  const QImage shown = Grab();
  EXPECT_EQ(shown.pixel(432 + 1000, 16 + 850), 0xFF000000u | ResultBitmap->Pixel(1000, 850));
  EXPECT_EQ(shown.pixel(432 + 1323, 16 + 938), 0xFF000000u | ResultBitmap->Pixel(1323, 938));
  // Back to the designed size: as designed again.
  Form1->Window()->resize(kClient);
  EXPECT_EQ(Form1->PaintBox2->Widget()->geometry(), QRect(432, 16, 800, 800));
  EXPECT_EQ(Form1->BitBtn4->Widget()->geometry(), QRect(360, 784, 57, 25));
  EXPECT_EQ(Form1->Hscrollbar->Max(), 1300);
  EXPECT_TRUE(errors.empty());
}
