// Going through the loaded file's folder as in an image viewer: Alt+Right and Alt+Left load
// the next and previous picture in name order, as "load" loads it, passing over files that
// cannot be read; the load dialog offers the files loaded before.

#include <QApplication>
#include <QTest>

#include "platform/codecs/picture_files.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

class FolderStepsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    // Every kind the window reads, names it does not read, and files that break.
    folder.Bmp("a.bmp", 10, 11);
    Store("b.jpg", 12, 13);
    folder.WriteText("c.txt", "not a picture");
    folder.WriteText("d.png", "broken: no PNG signature");
    Store("e.PNG", 14, 15);
    folder.WriteText("f.webp", "");
    Store("g.webp", 16, 17);
    folder.WriteText("h.bmp", "BM and then nothing");
  }
  void Store(const std::string& name, int width, int height) const {
    TBitmap picture;
    FillWithPattern(picture, width, height);
    StorePictureFile(picture, folder.File(name));
  }
  static void Key(Qt::Key key) { QTest::keyClick(Form1->Widget(), key, Qt::AltModifier); }
  static std::string Shown() {
    return Form1->msglabel->Caption() + " " + Form1->StaticText1->Caption() + " × " +
           Form1->StaticText2->Caption();
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(FolderStepsTest, NextAndPreviousGoThroughTheReadablePicturesInNameOrder) {
  AnswerDialogs({folder.File("a.bmp")});
  Click(Form1->BitBtn1);
  ASSERT_EQ(Shown(), "loaded: a.bmp 10 × 11");
  const struct {
    Qt::Key key;
    const char* shown;
  } steps[] = {
      {Qt::Key_Right, "loaded: b.jpg 12 × 13"},
      {Qt::Key_Right, "loaded: e.PNG 14 × 15"},                  // d.png is broken
      {Qt::Key_Right, "loaded: g.webp 16 × 17"},                 // f.webp is empty
      {Qt::Key_Right, "no next picture in the folder 16 × 17"},  // h.bmp ends in its header
      {Qt::Key_Left, "loaded: e.PNG 14 × 15"},
      {Qt::Key_Left, "loaded: b.jpg 12 × 13"},
      {Qt::Key_Left, "loaded: a.bmp 10 × 11"},
      {Qt::Key_Left, "no previous picture in the folder 10 × 11"},
  };
  for (const auto& step : steps) {
    Key(step.key);
    EXPECT_EQ(Shown(), step.shown);
    EXPECT_TRUE(ImageLoaded);
  }
  // As a load: "GO" enlarges the picture shown.
  Key(Qt::Key_Right);
  Click(Form1->BitBtn3);
  ASSERT_TRUE(ResultComplete);
  EXPECT_EQ(ResultBitmap->Width(), 24);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(dialogs_shown, 1);
}

TEST_F(FolderStepsTest, AFileGoneFromTheFolderStillHasItsPlaceInTheOrder) {
  const std::string path = folder.Bmp("d0.bmp", 5, 5);
  AnswerDialogs({path});
  Click(Form1->BitBtn1);
  std::remove(path.c_str());
  Key(Qt::Key_Right);
  EXPECT_EQ(Shown(), "loaded: e.PNG 14 × 15");
}

TEST_F(FolderStepsTest, WithoutALoadedFileTheKeysDoNothing) {
  Key(Qt::Key_Right);
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(FolderStepsTest, TheLoadDialogOffersTheRecentFilesAndStartsAtTheLastOne) {
  std::vector<std::string> recent;
  std::string opened_with;
  TOpenDialog::SetAnswer([&](const TOpenDialog& dialog) -> std::optional<std::string> {
    recent = dialog.RecentFiles;
    opened_with = dialog.FileName;
    return std::nullopt;
  });
  Form1->LoadFile(folder.File("a.bmp"));
  Form1->LoadFile(folder.File("b.jpg"));
  Key(Qt::Key_Right);  // e.PNG
  Form1->LoadFile(folder.File("a.bmp"));
  Click(Form1->BitBtn1);
  EXPECT_EQ(recent, (std::vector<std::string>{folder.File("a.bmp"), folder.File("e.PNG"),
                                              folder.File("b.jpg")}));
  EXPECT_EQ(opened_with, folder.File("a.bmp"));
}
