// The wait cursor shows while "load", "GO" and "store" work and never outlives them, not even
// an error that ends one of them.

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>

#include "platform/ui/application.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

bool WaitCursorShown() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}

class BusyCursorTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Application->SetErrorBox([this](const std::string& text, const std::string&) {
      errors.push_back(text);
      cursor_at_error_box.push_back(WaitCursorShown());
    });
  }
  void Load(const std::string& path) {
    AnswerDialogs({path});
    Click(Form1->BitBtn1);
  }

  PictureFolder folder;
  std::vector<bool> cursor_at_error_box;
};

TEST_F(BusyCursorTest, ShowsDuringGoAndIsGoneAfterwards) {
  Load(folder.Bmp("wide.bmp", 500, 3));
  EXPECT_FALSE(WaitCursorShown());
  // "GO" moves the bars back to 0, which runs the scroll handler inside it.
  Form1->Hscrollbar->SetMax(1000);
  Form1->Hscrollbar->SetPosition(10);
  bool shown_inside_go = false;
  const TNotifyEvent scroll = Form1->Hscrollbar->OnChange;
  Form1->Hscrollbar->OnChange = [&](TObject* sender) {
    shown_inside_go = WaitCursorShown();
    scroll(sender);
  };
  Click(Form1->BitBtn3);
  EXPECT_TRUE(shown_inside_go);
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_TRUE(errors.empty());
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

TEST_F(BusyCursorTest, TheWindowIsRepaintedBeforeTheWorkStarts) {
  Load(folder.Bmp("wide.bmp", 500, 3));
  QTest::qWait(50);  // whatever paints are pending now are done
  PaintCounter counter;
  Form1->Widget()->installEventFilter(&counter);
  Form1->Hscrollbar->SetMax(1000);
  Form1->Hscrollbar->SetPosition(10);
  int paints_inside_go = -1;
  const TNotifyEvent scroll = Form1->Hscrollbar->OnChange;
  Form1->Hscrollbar->OnChange = [&](TObject* sender) {
    paints_inside_go = counter.paints;
    scroll(sender);
  };
  Form1->BitBtn3Click(Form1->BitBtn3);  // no mouse events, so nothing else paints
  Form1->Widget()->removeEventFilter(&counter);
  // Painted inside "GO" (no event loop runs there), before its scroll handler ran.
  EXPECT_GE(paints_inside_go, 1);
}

TEST_F(BusyCursorTest, IsGoneBeforeTheErrorBoxOfEachCommand) {
  // A load that fails, a "GO" that fails (a source one row high) and a store that fails.
  Load(folder.WriteText("broken.bmp", "BM"));
  Load(folder.Bmp("row.bmp", 5, 1));
  Click(Form1->BitBtn3);
  Load(folder.Bmp("small.bmp", 5, 3));
  Click(Form1->BitBtn3);
  AnswerDialogs({folder.File("no-such-folder/out.bmp")});
  Click(Form1->BitBtn2);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(cursor_at_error_box, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(WaitCursorShown());
}

}  // namespace
