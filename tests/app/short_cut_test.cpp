// The short-cut keys do what clicks on their buttons do, wherever the focus is.

#include <QApplication>
#include <QTest>

#include "platform/codecs/picture_files.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

// Shortcut keys only reach the window while it is active, so SetUp makes it active and waits for
// that.
class ShortCutTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  }
  // Pressed on the window as a user does: on whatever has the focus.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // With nothing focused, the key goes to the window itself.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : Form1->Widget(), key, modifiers);
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(ShortCutTest, CtrlOLoadsThroughTheOpenDialog) {
  // The one queued answer serves the open dialog; dialogs_shown counts each dialog that is asked.
  AnswerDialogs({folder.Bmp("keyed.bmp", 7, 5)});
  Press(Qt::Key_O);
  EXPECT_EQ(dialogs_shown, 1);
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: keyed.bmp");
  EXPECT_EQ(Form1->StaticText1->Caption(), "7");
  // A cancel empties the status line, as the click's does.
  AnswerDialogs({std::nullopt});
  Press(Qt::Key_O);
  EXPECT_EQ(dialogs_shown, 2);
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  // A cancel keeps the picture that is already loaded.
  EXPECT_TRUE(ImageLoaded);
}

TEST_F(ShortCutTest, CtrlReturnRunsGo) {
  // With no picture loaded, Ctrl+Return only reports it and makes no result.
  Press(Qt::Key_Return);
  EXPECT_EQ(Form1->msglabel->Caption(), "no image loaded");
  EXPECT_EQ(ResultBitmap, nullptr);
  AnswerDialogs({folder.Bmp("source.bmp", 4, 3)});
  Click(Form1->BitBtn1);
  Press(Qt::Key_Return);
  ASSERT_NE(ResultBitmap, nullptr);
  // The default factor is 2, so the 4 × 3 source gives an 8 × 6 result.
  EXPECT_EQ(ResultBitmap->Width(), 8);
  EXPECT_EQ(ResultBitmap->Height(), 6);
  EXPECT_NE(Form1->timelabel->Caption(), "");
  // GO fills the time label but leaves the load's message on the status line.
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: source.bmp");
}

TEST_F(ShortCutTest, CtrlTwoAndCtrlThreeChooseTheFactorOnly) {
  Press(Qt::Key_3);
  // SpeedButton1 and SpeedButton2 behave as a group: pressing one releases the other.
  EXPECT_TRUE(Form1->SpeedButton2->Down());
  EXPECT_FALSE(Form1->SpeedButton1->Down());
  EXPECT_EQ(ResultBitmap, nullptr);  // choosing a factor by itself does nothing
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  Press(Qt::Key_3);  // again: it stays down, as a second click leaves it
  EXPECT_TRUE(Form1->SpeedButton2->Down());
  AnswerDialogs({folder.Bmp("source.bmp", 4, 3)});
  Click(Form1->BitBtn1);
  Press(Qt::Key_Return);
  ASSERT_NE(ResultBitmap, nullptr);
  // With factor 3, the 4-pixel width becomes 12.
  EXPECT_EQ(ResultBitmap->Width(), 12);
  Press(Qt::Key_2);
  EXPECT_TRUE(Form1->SpeedButton1->Down());
  EXPECT_FALSE(Form1->SpeedButton2->Down());
  Press(Qt::Key_Return);
  // The next GO recomputes at the new factor: 4 × 2 = 8.
  EXPECT_EQ(ResultBitmap->Width(), 8);
}

TEST_F(ShortCutTest, CtrlSStoresThroughTheSaveDialog) {
  Press(Qt::Key_S);  // no result yet: as the click, no dialog
  EXPECT_EQ(dialogs_shown, 0);
  EXPECT_EQ(Form1->msglabel->Caption(), "no result to store");
  // Two answers in order: the source for the load dialog, then a bare name for the store dialog,
  // which becomes stored.bmp.
  AnswerDialogs({folder.Bmp("source.bmp", 2, 2), folder.File("stored")});
  Click(Form1->BitBtn1);
  Click(Form1->BitBtn3);
  Press(Qt::Key_S);
  EXPECT_EQ(dialogs_shown, 2);
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: stored.bmp");
  // 118 bytes is the 54-byte header plus the pixel data of the 4 × 4 result, so the doubled
  // picture is what was stored.
  EXPECT_EQ(ReadFileText(folder.File("stored.bmp")).size(), 118u);
}

TEST_F(ShortCutTest, KeysWorkFromAnyControlAndOnlyWithCtrl) {
  // The focus is on the scroll bar, so the keys have to work from a control other than a button.
  Form1->Hscrollbar->Widget()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), Form1->Hscrollbar->Widget());
  Press(Qt::Key_3);
  EXPECT_TRUE(Form1->SpeedButton2->Down());
  // Without Ctrl, neither 2 nor O does anything: the factor stays at 3 and no dialog opens.
  Press(Qt::Key_2, Qt::NoModifier);
  Press(Qt::Key_O, Qt::NoModifier);
  EXPECT_TRUE(Form1->SpeedButton2->Down());
  EXPECT_EQ(dialogs_shown, 0);
  // The keys leave the tab sequence and the focus where they were.
  EXPECT_EQ(QApplication::focusWidget(), Form1->Hscrollbar->Widget());
}

TEST_F(ShortCutTest, EveryButtonsTooltipNamesItAndItsShortCut) {
  // For each button, a word its tooltip must contain and the key text that must appear in
  // parentheses, for example "(Ctrl+O)".
  const struct {
    TControl* button;
    const char* names;
    const char* keys;
  } buttons[] = {
      {Form1->BitBtn1, "load", "Ctrl+O"},
      {Form1->BitBtn2, "store", "Ctrl+S"},
      {Form1->BitBtn3, "GO", "Ctrl+Return"},
      {Form1->SpeedButton1, "x 2", "Ctrl+2"},
      {Form1->SpeedButton2, "x 3", "Ctrl+3"},
      {Form1->BitBtn4, "clear", "Ctrl+Delete"},
      {Form1->BitBtn5, "clear", "Ctrl+Shift+Delete"},
  };
  for (const auto& b : buttons) {
    const std::string hint = b.button->Widget()->toolTip().toStdString();
    EXPECT_NE(hint.find(b.names), std::string::npos) << hint;
    EXPECT_NE(hint.find(std::string("(") + b.keys + ")"), std::string::npos) << hint;
  }
  // Both clear buttons are named "clear"; their hints tell them apart by naming the result or the
  // source.
  EXPECT_NE(Form1->BitBtn4->Hint().find("result"), std::string::npos);
  EXPECT_NE(Form1->BitBtn5->Hint().find("source"), std::string::npos);
}

TEST_F(ShortCutTest, TheClearKeysClearTheirViews) {
  AnswerDialogs({folder.Bmp("source.bmp", 4, 3)});
  Click(Form1->BitBtn1);
  Click(Form1->BitBtn3);
  Form1->timelabel->SetCaption("12");
  // Ctrl+Delete clears the result view and the time label but keeps the source loaded.
  Press(Qt::Key_Delete);
  EXPECT_EQ(Form1->timelabel->Caption(), "");
  EXPECT_TRUE(ImageLoaded);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kWhite));
  // With Shift added, the key clears the source view and unloads the picture.
  Press(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(ImageLoaded);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox1), kWhite));
}
