// PNG files in the window: chosen in the dialog, dropped or named on the command line they
// load as the other kinds do; a result stored under a ".png" name is a PNG file.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/command_line.h"
#include "platform/codecs/picture_files.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

// Load answers the open dialog and clicks BitBtn1, as in the other window tests; Png writes the
// pattern with StorePngFile into the fixture's folder.
class PngWindowTest : public WindowTest {
 protected:
  // A PNG file of `width` × `height` pattern pixels; returns its path.
  std::string Png(const std::string& name, int width, int height) {
    TBitmap bitmap;
    FillWithPattern(bitmap, width, height);
    StorePngFile(bitmap, folder.File(name));
    return folder.File(name);
  }
  void Load(const std::string& path) {
    AnswerDialogs({path});
    Click(Form1->BitBtn1);
  }
  // Checks every pixel against the pattern, the status and width texts, no errors, and the
  // bottom-right pixel as the view draws it from origin (8, 144), opaque.
  void ExpectPatternLoaded(const std::string& name, int width, int height) {
    EXPECT_TRUE(ImageLoaded);
    ASSERT_NE(SourceBitmap, nullptr);
    EXPECT_EQ(SourceBitmap->Width(), width);
    EXPECT_EQ(SourceBitmap->Height(), height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(SourceBitmap->Pixel(x, y), PatternColour(x, y)) << x << ", " << y;
    EXPECT_EQ(Form1->msglabel->Caption(), "loaded: " + name);
    EXPECT_EQ(Form1->StaticText1->Caption(), std::to_string(width));
    EXPECT_EQ(Grab().pixel(8 + width - 1, 144 + height - 1),
              0xFF000000u | PatternColour(width - 1, height - 1));
    EXPECT_TRUE(errors.empty());
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(PngWindowTest, TheLoadDialogOffersPngFiles) {
  // The open dialog's single filter lists .png among the accepted extensions.
  EXPECT_EQ(Form1->OpenDialog1->Filter, "images|*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.webp");
  Load(Png("picture.PNG", 30, 20));
  ExpectPatternLoaded("picture.PNG", 30, 20);
}

TEST_F(PngWindowTest, ADroppedPngLoads) {
  const std::string path = Png("dropped.png", 9, 7);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QWidget* target = Form1->PaintBox1->Widget();
  // The drag-enter must be accepted before the drop is sent.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // Lets anything the drop posted to the event queue run before the checks.
  QApplication::processEvents();
  ExpectPatternLoaded("dropped.png", 9, 7);
}

TEST_F(PngWindowTest, APngNamedOnTheCommandLineLoads) {
  std::string program = "bitmap-expansion";
  std::string path = Png("named.png", 12, 10);
  // A null-terminated argument list with argc 2: the program name, then the file to load.
  char* argv[] = {program.data(), path.data(), nullptr};
  LoadFileNamedOnCommandLine(2, argv);
  QApplication::processEvents();
  ExpectPatternLoaded("named.png", 12, 10);
}

TEST_F(PngWindowTest, ADamagedPngIsOneErrorNamingTheReasonAndKeepsTheOldPicture) {
  Load(Png("first.png", 5, 3));
  std::vector<std::uint8_t> bytes = ReadWholeFile(folder.File("first.png"));
  // Signature and header (33 bytes), then only the start of the image data chunk.
  bytes.resize(33 + 8 + 2);
  Load(folder.Write("cut.png", bytes));
  ASSERT_EQ(errors.size(), 1u);
  // Exactly one error names the cause of the damage; the old 5 × 3 picture and its width text
  // stay.
  EXPECT_EQ(errors[0], "PNG error: the file ends before the picture does.");
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(SourceBitmap->Width(), 5);
  EXPECT_EQ(Form1->StaticText1->Caption(), "5");
}

TEST_F(PngWindowTest, StoringUnderAPngNameWritesAPngOfTheResult) {
  // Save types appear in the order bitmap, JPEG, PNG, WebP, with "bmp" as the default extension.
  EXPECT_EQ(Form1->SaveDialog1->Filter,
            "bitmap|*.bmp|JPEG image|*.jpg;*.jpeg;*.jpe|PNG image|*.png|WebP image|*.webp");
  EXPECT_EQ(Form1->SaveDialog1->DefaultExt, "bmp");
  Load(Png("source.png", 6, 5));
  // Two-fold enlargement turns the 6 × 5 source into a 12 × 10 result.
  Click(Form1->BitBtn3);  // "GO", two-fold
  ASSERT_NE(ResultBitmap, nullptr);
  // The two answers are used in order, one for each of the next two clicks.
  AnswerDialogs({folder.File("result.Png"), folder.File("result.bmp")});
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: result.Png");
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: result.bmp");

  // Byte 1 of the stored file is the 'P' of the PNG signature.
  EXPECT_EQ(ReadWholeFile(folder.File("result.Png")).at(1), 'P');
  TBitmap from_png;
  LoadPngFile(from_png, folder.File("result.Png"));
  TBitmap from_bmp;
  LoadBmpFile(from_bmp, folder.File("result.bmp"));
  ASSERT_EQ(from_png.Width(), 12);
  ASSERT_EQ(from_png.Height(), 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      // The PNG read-back has a zero top byte, so it is compared with the colour bits alone; the
      // BMP keeps all 32 bits.
      EXPECT_EQ(from_png.Pixel(x, y), ResultBitmap->Pixel(x, y) & 0x00FFFFFFu);
      EXPECT_EQ(from_bmp.Pixel(x, y), ResultBitmap->Pixel(x, y));
    }
  }
  EXPECT_TRUE(errors.empty());
}
