// Files dropped on the window load as "load" does with a chosen name; other drags are
// refused.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cctype>
#include <filesystem>

#include "app/command_line.h"
#include "platform/codecs/picture_kinds.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

std::unique_ptr<QMimeData> DraggedFiles(const std::vector<std::string>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& path : paths)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  data->setUrls(urls);
  return data;
}

class DropTest : public WindowTest {
 protected:
  // Sent where a user drags: onto the source view, from which the drag reaches the window.
  static QWidget* Target() { return Form1->PaintBox1->Widget(); }

  static bool EnterAccepted(const QMimeData& data) {
    QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target(), &event);
    return event.isAccepted();
  }
  static bool MoveAccepted(const QMimeData& data) {
    QDragMoveEvent event(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target(), &event);
    return event.isAccepted();
  }
  // Drags `data` in and drops it, then lets the window handle the drop.
  static void Drop(const QMimeData& data) {
    EnterAccepted(data);
    QDropEvent event(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target(), &event);
    QApplication::processEvents();
  }
  static void DropFiles(const std::vector<std::string>& paths) { Drop(*DraggedFiles(paths)); }

  PictureFolder folder;
};

}  // namespace

TEST_F(DropTest, ADroppedBmpLoadsAsTheLoadCommandDoes) {
  const std::string path = folder.Bmp("dropped.bmp", 30, 20);
  EXPECT_TRUE(EnterAccepted(*DraggedFiles({path})));
  EXPECT_TRUE(MoveAccepted(*DraggedFiles({path})));
  DropFiles({path});
  EXPECT_TRUE(ImageLoaded);
  ASSERT_NE(SourceBitmap, nullptr);
  EXPECT_EQ(SourceBitmap->Width(), 30);
  EXPECT_EQ(SourceBitmap->PixelFormat(), pf32bit);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: dropped.bmp");
  EXPECT_EQ(Form1->StaticText1->Caption(), "30");
  EXPECT_EQ(Form1->StaticText2->Caption(), "20");
  const QImage shown = Grab();
  EXPECT_EQ(shown.pixel(8 + 29, 144 + 19), 0xFF000000u | PatternColour(29, 19));
  EXPECT_EQ(shown.pixel(8 + 30, 144), kWhite);
  EXPECT_EQ(dialogs_shown, 0);
  EXPECT_TRUE(errors.empty());
  // "GO" takes the dropped picture.
  Click(Form1->BitBtn3);
  ASSERT_NE(ResultBitmap, nullptr);
  EXPECT_EQ(ResultBitmap->Width(), 60);
}

TEST_F(DropTest, OfSeveralDroppedFilesTheFirstLoads) {
  DropFiles({folder.Bmp("first.BMP", 3, 2), folder.Bmp("second.bmp", 9, 9)});
  ASSERT_TRUE(ImageLoaded);
  EXPECT_EQ(SourceBitmap->Width(), 3);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: first.BMP");
}

// Every extension of every kind the window reads, in lower and in upper case, loads alike
// through the dialog, a drop and the command line: the names come from the one table.
TEST_F(DropTest, EveryReadableNameLoadsThroughEveryRoute) {
  TBitmap picture;
  FillWithPattern(picture, 6, 4);
  const auto routes = {"dialog", "drop", "command line"};
  for (const PictureKind& kind : PictureKinds()) {
    for (const std::string& lower : kind.extensions) {
      std::string upper = lower;
      for (char& letter : upper)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      for (const std::string& extension : {lower, upper}) {
        const std::string name = "picture" + extension;
        // Stored under a name of its own kind's first extension, so that a fault of the store
        // cannot hide one of the load.
        const std::string path = folder.File(name);
        StorePictureFile(picture, path + kind.extensions.front());
        std::filesystem::rename(path + kind.extensions.front(), path);
        for (const char* route : routes) {
          SCOPED_TRACE(name + " through the " + route);
          ImageLoaded = false;
          Form1->msglabel->SetCaption("");
          const std::string how = route;
          if (how == "dialog") {
            AnswerDialogs({path});
            Click(Form1->BitBtn1);
          } else if (how == "drop") {
            EXPECT_TRUE(EnterAccepted(*DraggedFiles({path})));
            DropFiles({path});
          } else {
            std::string program = "bitmap-expansion";
            std::string argument = path;
            char* argv[] = {program.data(), argument.data(), nullptr};
            LoadFileNamedOnCommandLine(2, argv);
            QApplication::processEvents();
          }
          ASSERT_TRUE(ImageLoaded);
          EXPECT_EQ(SourceBitmap->Width(), 6);
          EXPECT_EQ(SourceBitmap->Height(), 4);
          EXPECT_EQ(Form1->msglabel->Caption(), "loaded: " + name);
        }
      }
    }
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(DropTest, AFailedDropIsReportedAsAFailedLoadIs) {
  DropFiles({folder.Bmp("good.bmp", 5, 3)});
  ASSERT_TRUE(ImageLoaded);
  Click(Form1->BitBtn3);
  ASSERT_TRUE(errors.empty());
  DropFiles({folder.WriteText("broken.bmp", "XX not a bitmap")});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Bitmap image is not valid.");
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  EXPECT_EQ(Form1->StaticText1->Caption(), "5");  // the old picture's size stays shown
  // And one that does not exist names its full path, as the dialog's name would.
  const std::string missing = folder.File("gone.jpg");
  DropFiles({missing});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].rfind("Cannot open file \"" + missing + "\"", 0), 0u) << errors[1];
  Click(Form1->BitBtn3);
  EXPECT_EQ(Form1->msglabel->Caption(), "no image loaded");
}

TEST_F(DropTest, OtherDragsAreRefusedAndTheirDropDoesNothing) {
  const std::string folder_named_bmp = folder.File("pictures.bmp");
  std::filesystem::create_directory(folder_named_bmp);
  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> data;
  };
  std::vector<Case> cases;
  cases.push_back({"a text", std::make_unique<QMimeData>()});
  cases.back().data->setText("picture.bmp");
  cases.push_back({"a remote file", std::make_unique<QMimeData>()});
  cases.back().data->setUrls({QUrl("https://example.org/picture.bmp")});
  cases.push_back({"a GIF file", DraggedFiles({folder.Bmp("picture.gif", 4, 4)})});
  cases.push_back({"a folder", DraggedFiles({folder_named_bmp})});
  cases.push_back({"another kind first",
                   DraggedFiles({folder.WriteText("notes.txt", "x"), folder.Bmp("b.bmp", 4, 4)})});
  Click(Form1->BitBtn3);  // something in the status line that a load would empty
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(EnterAccepted(*c.data));
    EXPECT_FALSE(MoveAccepted(*c.data));
    Drop(*c.data);
    EXPECT_EQ(Form1->msglabel->Caption(), "no image loaded");
    EXPECT_EQ(SourceBitmap, nullptr);
  }
  EXPECT_TRUE(errors.empty());
}
