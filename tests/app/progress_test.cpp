// Long work shows its progress in the status line, with the window painted, and no other
// command starts until it ends. The clock is the test's: each reading is a second later, so
// every report counts as long work without a test that depends on real time.

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <chrono>

#include "platform/ui/progress_line.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

// Records the status line each time the window is painted.
class StatusAtPaint : public QObject {
 public:
  std::function<void()> at_paint;
  std::vector<std::string> captions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      captions.push_back(Form1->msglabel->ShownText());
      if (at_paint)
        at_paint();
    }
    return false;
  }
};

// A click on `control` waiting in the event queue, as a user's click during the work would.
void PostClick(TControl* control) {
  QWidget* widget = control->Widget();
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(at);
  QCoreApplication::postEvent(
      widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier));
  QCoreApplication::postEvent(
      widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier));
}

class ProgressTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    AnswerDialogs({folder.Bmp("source.bmp", 200, 200)});
    Click(Form1->BitBtn1);
    Click(Form1->BitBtn3);  // a 600 × 600 result
    QTest::qWait(50);       // whatever paints are pending now are done
    Form1->Widget()->installEventFilter(&status);
  }
  void TearDown() override {
    Form1->Widget()->removeEventFilter(&status);
    ProgressLine::SetClock({});
    WindowTest::TearDown();
  }
  // Each reading of the clock a second after the last.
  void UseSlowClock() {
    ProgressLine::SetClock([this] { return now += std::chrono::seconds(1); });
  }

  PictureFolder folder;
  StatusAtPaint status;
  std::chrono::steady_clock::time_point now{};
};

TEST_F(ProgressTest, ALongStoreShowsItsProgressAndHoldsBackOtherCommands) {
  UseSlowClock();
  const std::string before = Form1->msglabel->Caption();
  std::vector<bool> loaded_at_paint;
  status.at_paint = [&] {
    if (loaded_at_paint.empty())
      PostClick(Form1->BitBtn5);  // "clear", clicked while the store runs
    loaded_at_paint.push_back(ImageLoaded);
  };
  AnswerDialogs({folder.File("out.bmp")});
  Form1->BitBtn2Click(Form1->BitBtn2);
  status.at_paint = {};

  // The 1.44 MB file is written in several chunks, each shown as it goes, up to the end;
  // the paint before the work shows the status line as it was.
  int shown = 0;
  for (const std::string& caption : status.captions) {
    if (caption == before)
      continue;
    EXPECT_EQ(caption.rfind("storing: ", 0), 0u) << caption;
    ++shown;
  }
  EXPECT_GE(shown, 3);
  EXPECT_EQ(status.captions.back(), "storing: 100 %");
  // The click waited: the picture stayed loaded through the whole store.
  for (bool loaded : loaded_at_paint)
    EXPECT_TRUE(loaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: out.bmp");
  EXPECT_TRUE(errors.empty());

  // Once the store is over, the waiting click is handled as usual.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ImageLoaded);
}

// A WebP file is encoded whole by libwebp, whose own reports of how far it has come are shown.
TEST_F(ProgressTest, AWebPStoreShowsHowFarTheEncoderHasCome) {
  UseSlowClock();
  const std::string before = Form1->msglabel->Caption();
  AnswerDialogs({folder.File("out.webp")});
  Form1->BitBtn2Click(Form1->BitBtn2);
  int shown = 0;
  for (const std::string& caption : status.captions)
    if (caption != before && caption.rfind("storing: ", 0) == 0)
      ++shown;
  EXPECT_GE(shown, 3);
  EXPECT_EQ(status.captions.back(), "storing: 100 %");
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: out.webp");
  EXPECT_TRUE(errors.empty());
}

TEST_F(ProgressTest, ShortWorkShowsNothing) {
  ProgressLine::SetClock([this] { return now; });  // no time passes
  AnswerDialogs({folder.File("out.bmp")});
  Form1->BitBtn2Click(Form1->BitBtn2);
  Form1->BitBtn3Click(Form1->BitBtn3);
  for (const std::string& caption : status.captions)
    EXPECT_EQ(caption.find('%'), std::string::npos) << caption;
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: out.bmp");
}

TEST_F(ProgressTest, ALongGoShowsItsStepsAndLeavesTheStatusLineAsItWas) {
  UseSlowClock();
  const std::string before = Form1->msglabel->Caption();
  Form1->BitBtn3Click(Form1->BitBtn3);
  int shown = 0;
  for (const std::string& caption : status.captions) {
    if (caption == before)
      continue;
    EXPECT_EQ(caption.rfind("enlarging: ", 0), 0u) << caption;
    ++shown;
  }
  EXPECT_GE(shown, 3);  // memory ready, result sized, result made
  EXPECT_EQ(Form1->msglabel->Caption(), before);
  EXPECT_TRUE(ResultComplete);
}

TEST_F(ProgressTest, AFailedStoreLeavesTheStatusLineAsItWas) {
  UseSlowClock();
  const std::string before = Form1->msglabel->Caption();
  AnswerDialogs({folder.File("no such folder/out.bmp")});
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), before);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ProgressTest, ALongLoadShowsItsProgressAndThenWhatWasLoaded) {
  UseSlowClock();
  AnswerDialogs({folder.Bmp("again.bmp", 20, 20)});
  Form1->BitBtn1Click(Form1->BitBtn1);
  EXPECT_NE(std::find(status.captions.begin(), status.captions.end(), "loading: 100 %"),
            status.captions.end());
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: again.bmp");
}

}  // namespace
