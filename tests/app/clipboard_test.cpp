// The clipboard: Ctrl+C copies the result, or before any "GO" the source; Ctrl+V pastes a
// picture as the new source, as a load does, within the same limits.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"

#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

class ClipboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QApplication::setActiveWindow(Form1->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    QApplication::clipboard()->clear();
  }
  void Load(int width, int height) {
    AnswerDialogs({folder.Bmp("source.bmp", width, height)});
    Click(Form1->BitBtn1);
    ASSERT_TRUE(ImageLoaded);
  }
  static void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : Form1->Widget(), key, Qt::ControlModifier);
  }
  // A PNG file past the 128 MB of pixel words Qt's image reader takes, black but for its
  // last pixel, stored in the scratch folder.
  static constexpr int kLargeSide = 6000;
  std::string StoreLargePng() {
    TBitmap large(TRowOrder::TopDown);
    large.SetPixelFormat(pf32bit);
    large.SetSize(kLargeSide, kLargeSide);
    large.ScanLine(kLargeSide - 1)[kLargeSide - 1] = 0x123456;
    const std::string path = folder.File("large.png");
    StorePngFile(large, path);
    return path;
  }
  static QByteArray BytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  }
  // Whether the clipboard holds `picture`'s pixels, opaque.
  static bool ClipboardHolds(const TBitmap& picture) {
    const QImage image = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    if (image.width() != picture.Width() || image.height() != picture.Height())
      return false;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        if (image.pixel(x, y) != (0xFF000000u | picture.Pixel(x, y)))
          return false;
      }
    }
    return true;
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(ClipboardTest, CtrlCCopiesTheSourceBeforeGoAndTheResultAfterIt) {
  Press(Qt::Key_C);  // nothing to copy yet
  const QMimeData* data = QApplication::clipboard()->mimeData();
  EXPECT_TRUE(!data || !data->hasImage());
  Load(7, 5);
  Press(Qt::Key_C);
  EXPECT_TRUE(ClipboardHolds(*SourceBitmap));
  Click(Form1->BitBtn3);
  Press(Qt::Key_C);
  EXPECT_TRUE(ClipboardHolds(*ResultBitmap));
  EXPECT_EQ(QApplication::clipboard()->image().width(), 14);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClipboardTest, CtrlVLoadsThePictureAsTheNewSource) {
  QImage picture(5, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      picture.setPixel(x, y, qRgba(40 * x, 60 * y, 200, 255));
  picture.setPixel(4, 2, qRgba(0, 0, 0, 0));  // transparent: white
  QApplication::clipboard()->setImage(picture);
  Press(Qt::Key_V);
  ASSERT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: clipboard");
  EXPECT_EQ(Form1->StaticText1->Caption(), "5");
  EXPECT_EQ(Form1->StaticText2->Caption(), "3");
  EXPECT_EQ(SourceBitmap->Pixel(3, 1), 0x783CC8u);
  EXPECT_EQ(SourceBitmap->Pixel(4, 2), 0xFFFFFFu);
  EXPECT_EQ(Grab().pixel(8 + 3, 144 + 1), 0xFF783CC8u);
  Click(Form1->BitBtn3);
  EXPECT_EQ(ResultBitmap->Width(), 10);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClipboardTest, AnEmptyClipboardChangesNothing) {
  Load(7, 5);
  Press(Qt::Key_V);
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: source.bmp");
  EXPECT_EQ(SourceBitmap->Width(), 7);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClipboardTest, APicturePastTheBudgetIsRefusedAsAFilesIs) {
  Load(7, 5);
  QImage picture(1024, 1024, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QApplication::clipboard()->setImage(picture);
  ::setenv("BITMAP_EXPANSION_PIXEL_BUDGET", "1M", 1);
  Press(Qt::Key_V);
  ::unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET");
  EXPECT_EQ(errors, std::vector<std::string>{"Out of memory."});
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(SourceBitmap->Width(), 7);
}

// A PNG file's bytes another program offers, past the 128 MB Qt's image reader takes: read
// with the program's own reader, as the same file loads.
TEST_F(ClipboardTest, CtrlVReadsALargePngFileWithTheProgramsOwnReader) {
  auto* data = new QMimeData;
  data->setData("image/png", BytesOf(StoreLargePng()));
  QApplication::clipboard()->setMimeData(data);
  Press(Qt::Key_V);
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->StaticText1->Caption(), "6000");
  EXPECT_EQ(SourceBitmap->Pixel(kLargeSide - 1, kLargeSide - 1), 0x123456u);
  EXPECT_EQ(SourceBitmap->Pixel(0, 0), 0u);
}

// A file of every kind read, under its kind's type (and BMP under its older names), pastes
// as the same file loads.
TEST_F(ClipboardTest, CtrlVTakesAFileOfEveryKind) {
  TBitmap picture(TRowOrder::TopDown);
  picture.SetPixelFormat(pf32bit);
  picture.SetSize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      picture.SetPixel(x, y, 0x102030u * static_cast<std::uint32_t>(x + 3 * y));
  std::vector<std::pair<std::string, std::string>> offers;  // type, file
  for (const PictureKind& kind : PictureKinds()) {
    const std::string path = folder.File(std::string("small") + kind.extensions.front());
    StorePictureFile(picture, path);
    offers.emplace_back(kind.mime_type, path);
    if (kind.kind == PictureFileKind::Bmp) {
      offers.emplace_back("image/x-bmp", path);
      offers.emplace_back("image/x-ms-bmp", path);
    }
  }
  for (const auto& [type, path] : offers) {
    ImageLoaded = false;
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(type), BytesOf(path));
    QApplication::clipboard()->setMimeData(data);
    Press(Qt::Key_V);
    EXPECT_TRUE(ImageLoaded) << type;
    TBitmap loaded;
    LoadPictureFile(loaded, path);
    EXPECT_EQ(SourceBitmap->Width(), loaded.Width()) << type;
    EXPECT_EQ(SourceBitmap->Pixel(4, 2), loaded.Pixel(4, 2)) << type;
  }
  EXPECT_TRUE(errors.empty());
}

// Under an X server (paste_under_x_test.sh): a PNG too large for Qt's image reader that
// another program owns on the clipboard comes through the X selection and pastes as the
// same file loads.
class ClipboardUnderX : public ClipboardTest {};

TEST_F(ClipboardUnderX, CtrlVPastesALargePngAnotherProgramOwns) {
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs an X server and xclip: paste_under_x_test.sh runs it";
  const std::string path = StoreLargePng();
  // xclip serves the selection from the background until another program takes it.
  ASSERT_EQ(std::system(("xclip -selection clipboard -t image/png -i '" + path + "'").c_str()), 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasFormat("image/png");
      },
      10000));
  Press(Qt::Key_V);
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->StaticText1->Caption(), "6000");
  EXPECT_EQ(SourceBitmap->Pixel(kLargeSide - 1, kLargeSide - 1), 0x123456u);
}
