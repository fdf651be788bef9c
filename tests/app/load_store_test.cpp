// "load" and "store" through the real window, with the file dialogs answered by the test.

#include <QImage>
#include <filesystem>

#include "platform/codecs/picture_files.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/jpeg_maker.h"

namespace {

// Load queues path as the open dialog's answer and clicks BitBtn1, so the load runs as a user's
// would, without a real dialog.
class LoadStoreTest : public WindowTest {
 protected:
  void Load(const std::string& path) {
    AnswerDialogs({path});
    Click(Form1->BitBtn1);
  }
  // The source view shows the pattern in its top-left width × height pixels, white beside.
  bool SourceViewShowsPattern(int width, int height) {
    // The view occupies 400 × 400 pixels whose top-left is at (8, 144) of the grab. Pattern pixels
    // gain an opaque top byte because the grab holds opaque pixels while PatternColour's top byte
    // is 0. The scan stops at the first mismatch and reports only it.
    const QImage shown = Grab();
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) {
        const QRgb expected = x < width && y < height ? 0xFF000000u | PatternColour(x, y) : kWhite;
        if (shown.pixel(8 + x, 144 + y) != expected) {
          ADD_FAILURE() << "view pixel " << x << ", " << y;
          return false;
        }
      }
    }
    return true;
  }
  // Files written here live in this fixture's own scratch folder.
  PictureFolder folder;
};

}  // namespace

TEST_F(LoadStoreTest, LoadingABmpShowsItsTopLeftCornerAndItsSize) {
  struct Case {
    int width, height;
  };
  // 5 × 3 is smaller than the view, so white shows beside it; 1000 × 700 is larger, so only its
  // top-left 400 × 400 appears. The width serves as the trace label.
  for (const Case c : {Case{5, 3}, Case{1000, 700}}) {
    SCOPED_TRACE(c.width);
    Load(folder.Bmp("picture.bmp", c.width, c.height));
    EXPECT_TRUE(ImageLoaded);
    ASSERT_NE(SourceBitmap, nullptr);
    EXPECT_EQ(SourceBitmap->Width(), c.width);
    EXPECT_EQ(SourceBitmap->Height(), c.height);
    EXPECT_EQ(SourceBitmap->PixelFormat(), pf32bit);
    // The bottom-right pixel proves the whole picture was read, not just its first rows.
    EXPECT_EQ(SourceBitmap->Pixel(c.width - 1, c.height - 1),
              PatternColour(c.width - 1, c.height - 1));
    EXPECT_EQ(Form1->msglabel->Caption(), "loaded: picture.bmp");
    EXPECT_EQ(Form1->StaticText1->Caption(), std::to_string(c.width));
    EXPECT_EQ(Form1->StaticText2->Caption(), std::to_string(c.height));
    EXPECT_TRUE(SourceViewShowsPattern(c.width, c.height));
  }
  // The load touches neither the result side nor the time text.
  EXPECT_EQ(ResultBitmap, nullptr);
  // The result view keeps the plain button-face colour after a load.
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kBtnFace));
  EXPECT_TRUE(errors.empty());
}

TEST_F(LoadStoreTest, HandMade24BitBmpLoadsWithZeroTopBytes) {
  // 2 × 1 pixels, 24 bits, the row padded to 8 bytes: blue, green, red per pixel.
  BmpBuilder file;
  file.width = 2;
  file.pixels = PaddedRows({{1, 2, 3, 4, 5, 6}});
  Load(folder.Write("hand.BMP", file.Bytes()));
  ASSERT_TRUE(ImageLoaded);
  // The file's bytes 1, 2, 3 are blue, green, red, so pixel 0 reads 0x030201 with a zero top byte.
  EXPECT_EQ(SourceBitmap->Pixel(0, 0), 0x030201u);
  EXPECT_EQ(SourceBitmap->Pixel(1, 0), 0x060504u);
  // Grab pixel (9, 144) is view pixel (1, 0), drawn opaque.
  EXPECT_EQ(Grab().pixel(9, 144), 0xFF060504u);
}

TEST_F(LoadStoreTest, JpegLoadsUnderAnyCaseOfItsExtension) {
  Load(folder.Write("photo.JPG", MakeJpeg({.width = 6, .height = 4, .solid = {200, 40, 90}})));
  ASSERT_TRUE(ImageLoaded);
  EXPECT_EQ(SourceBitmap->Width(), 6);
  EXPECT_EQ(SourceBitmap->Height(), 4);
  // A decoded JPEG pixel also has a zero top byte.
  EXPECT_EQ(SourceBitmap->Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: photo.JPG");
}

TEST_F(LoadStoreTest, EveryNameTheBatchToolReadsLoads) {
  const std::vector<std::uint8_t> jpeg = MakeJpeg({.width = 6, .height = 4, .solid = {9, 9, 9}});
  for (const char* name : {"photo.jpeg", "photo.JPE", "photo.Jpg"}) {
    Load(folder.Write(name, jpeg));
    EXPECT_TRUE(ImageLoaded) << name;
    EXPECT_EQ(Form1->msglabel->Caption(), std::string("loaded: ") + name);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(LoadStoreTest, ANameOfAnotherKindIsReportedAndReadsNothing) {
  Load(folder.Bmp("first.bmp", 5, 3));
  ASSERT_TRUE(ImageLoaded);
  // The ".gif" name is refused before any byte is read.
  const std::string path = folder.Bmp("photo.gif", 7, 7);  // a BMP inside, but the name decides
  Load(path);
  // A refused load clears ImageLoaded yet keeps the old 5 × 3 bitmap, the size texts and the view
  // as they were.
  EXPECT_FALSE(ImageLoaded);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot open file \"" + path +
                           "\". The window reads .bmp, .jpg, .jpeg, .jpe, .png or .webp files.");
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  EXPECT_EQ(SourceBitmap->Width(), 5);
  EXPECT_EQ(Form1->StaticText1->Caption(), "5");
  EXPECT_TRUE(SourceViewShowsPattern(5, 3));
}

TEST_F(LoadStoreTest, CancellingTheLoadEmptiesTheStatusAndChangesNothingElse) {
  Form1->msglabel->SetCaption("saved: x.bmp");
  // A nullopt answer stands for Cancel in the open dialog.
  AnswerDialogs({std::nullopt});
  Click(Form1->BitBtn1);
  EXPECT_EQ(dialogs_shown, 1);
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  // Cancelling before any load leaves no source bitmap created.
  EXPECT_EQ(SourceBitmap, nullptr);
  EXPECT_FALSE(ImageLoaded);
}

TEST_F(LoadStoreTest, AFileThatCannotBeReadIsReportedAndLeavesTheOldPictureShown) {
  struct Case {
    const char* name;
    const char* bytes;  // null: no such file
    std::string message_start;
  };
  const Case cases[] = {
      {"missing.bmp", nullptr, "Cannot open file \""},
      {"text.bmp", "this is not a bitmap at all, only text", "Bitmap image is not valid."},
      {"short.bmp", "BM", "Stream read error."},
      {"text.jpg", "this is not a JPEG file either", "JPEG error #"},
  };
  Load(folder.Bmp("first.bmp", 5, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so each case has to produce exactly one message of its own.
    errors.clear();
    // A null bytes field writes nothing, so File only names a path that does not exist.
    const std::string path = c.bytes ? folder.WriteText(c.name, c.bytes) : folder.File(c.name);
    Load(path);
    ASSERT_EQ(errors.size(), 1u);
    // Only the start of each message is fixed; the rest may vary.
    EXPECT_EQ(errors[0].substr(0, c.message_start.size()), c.message_start);
    // Only the missing-file message is required to quote the path.
    if (!c.bytes) {
      EXPECT_NE(errors[0].find(path), std::string::npos);
    }
    EXPECT_FALSE(ImageLoaded);
    EXPECT_EQ(SourceBitmap->Width(), 5);
    EXPECT_EQ(SourceBitmap->Height(), 3);
    EXPECT_EQ(Form1->msglabel->Caption(), "");
    EXPECT_EQ(Form1->StaticText1->Caption(), "5");
    EXPECT_TRUE(SourceViewShowsPattern(5, 3));
  }
}

// A failed first load still leaves a 400 × 400 32-bit source bitmap, but the view stays button
// face, not white, because nothing counts as loaded.
TEST_F(LoadStoreTest, TheFirstFailedLoadStillCreatesTheSourceBitmap) {
  Load(folder.File("missing.bmp"));
  ASSERT_NE(SourceBitmap, nullptr);
  EXPECT_EQ(SourceBitmap->Width(), 400);
  EXPECT_EQ(SourceBitmap->Height(), 400);
  EXPECT_EQ(SourceBitmap->PixelFormat(), pf32bit);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox1), kBtnFace));
}

// A zero-byte .bmp counts as a loaded 0 × 0 picture, and the view shows white.
TEST_F(LoadStoreTest, AnEmptyBmpLoadsAsAnEmptyPicture) {
  Load(folder.WriteText("empty.bmp", ""));
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: empty.bmp");
  EXPECT_EQ(Form1->StaticText1->Caption(), "0");
  EXPECT_EQ(Form1->StaticText2->Caption(), "0");
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox1), kWhite));
}

// With no result to store, the save dialog is never shown.
TEST_F(LoadStoreTest, StoreBeforeAnyResultAsksNothingAndWritesNothing) {
  Click(Form1->BitBtn2);
  EXPECT_EQ(dialogs_shown, 0);
  EXPECT_EQ(Form1->msglabel->Caption(), "no result to store");
  EXPECT_TRUE(errors.empty());
}

TEST_F(LoadStoreTest, StoreWritesTheResultAddingTheDefaultExtension) {
  // The result is set up directly, without GO, and marked complete so that store accepts it.
  ResultBitmap = new TBitmap;
  ResultComplete = true;
  FillWithPattern(*ResultBitmap, 4, 4);
  struct Case {
    const char* typed;
    const char* written;
  };
  // A bare typed name gets the dialog's default "bmp" extension.
  for (const Case c : {Case{"out.bmp", "out.bmp"}, Case{"typed", "typed.bmp"}}) {
    AnswerDialogs({folder.File(c.typed)});
    Click(Form1->BitBtn2);
    EXPECT_EQ(Form1->msglabel->Caption(), std::string("saved: ") + c.written);
    const std::string bytes = ReadFileText(folder.File(c.written));
    // The expected size for a 4 × 4 pattern stored as a 32-bit BMP.
    ASSERT_EQ(bytes.size(), 118u) << c.written;
    TBitmap stored;
    // Reading back two opposite corners shows rows and columns were kept in order.
    LoadBmpFile(stored, folder.File(c.written));
    EXPECT_EQ(stored.Pixel(3, 0), PatternColour(3, 0));
    EXPECT_EQ(stored.Pixel(0, 3), PatternColour(0, 3));
  }
  EXPECT_TRUE(errors.empty());
}

// The dialog's chosen type gives a bare name its extension; a typed extension decides the
// format whatever the type.
TEST_F(LoadStoreTest, StoreWritesTheFormatOfTheChosenTypeOrOfTheTypedName) {
  ResultBitmap = new TBitmap;
  ResultComplete = true;
  FillWithPattern(*ResultBitmap, 4, 4);
  struct Case {
    int filter_index;
    const char* typed;
    const char* written;
    std::string signature;
  };
  // Filter indices 1 to 4 follow the save filter's order: bitmap, JPEG, PNG, WebP. The last two
  // cases type an extension that overrides the chosen type.
  const Case cases[] = {
      {3, "name", "name.png", "\x89PNG"},       {2, "name", "name.jpg", "\xFF\xD8\xFF"},
      {4, "name", "name.webp", "RIFF"},         {1, "name", "name.bmp", "BM"},
      {1, "typed.png", "typed.png", "\x89PNG"}, {3, "typed.jpeg", "typed.jpeg", "\xFF\xD8\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Removing any earlier file ensures the signature read below comes from this case's store.
    std::filesystem::remove(folder.File(c.written));
    // The user picks the type in the dialog, over the one it suggests.
    TOpenDialog::SetAnswer([&](const TOpenDialog& dialog) -> std::optional<std::string> {
      // The answer callback receives the dialog as const, so the cast is what lets it change the
      // chosen type the way a user would.
      const_cast<TOpenDialog&>(dialog).FilterIndex = c.filter_index;
      return folder.File(c.typed);
    });
    Click(Form1->BitBtn2);
    EXPECT_EQ(Form1->msglabel->Caption(), std::string("saved: ") + c.written);
    EXPECT_EQ(ReadFileText(folder.File(c.written)).substr(0, c.signature.size()), c.signature);
    TBitmap stored;
    ASSERT_TRUE(LoadPictureFile(stored, folder.File(c.written)));
    EXPECT_EQ(stored.Width(), 4);
  }
  EXPECT_TRUE(errors.empty());
  // Returns the save dialog to its first type; the last case left it at 3.
  Form1->SaveDialog1->FilterIndex = 1;
}

TEST_F(LoadStoreTest, StoreUnderAnotherExtensionIsReportedAndWritesNothing) {
  ResultBitmap = new TBitmap;
  ResultComplete = true;
  FillWithPattern(*ResultBitmap, 2, 2);
  // Refused, the name comes back in the dialog, which is cancelled here.
  AnswerDialogs({folder.File("out.gif"), std::nullopt});
  Click(Form1->BitBtn2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(".bmp, .jpg, .jpeg, .jpe, .png or .webp"), std::string::npos);
  EXPECT_EQ(dialogs_shown, 2);
  // The reopened dialog still holds the refused name.
  EXPECT_EQ(Form1->SaveDialog1->FileName, folder.File("out.gif"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.gif")));
  // No file is written, neither under the given name nor with the default extension appended.
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.gif.bmp")));
}

TEST_F(LoadStoreTest, CancelledOrFailedStoreLeavesTheStatusAsItWas) {
  ResultBitmap = new TBitmap;
  ResultComplete = true;
  FillWithPattern(*ResultBitmap, 2, 2);
  Form1->msglabel->SetCaption("loaded: a.bmp");
  // Cancelling the save leaves the previous status line untouched.
  AnswerDialogs({std::nullopt});
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: a.bmp");
  const std::string unreachable = folder.File("no/such/folder/out.bmp");
  AnswerDialogs({unreachable});
  Click(Form1->BitBtn2);
  ASSERT_EQ(errors.size(), 1u);
  // rfind at position 0 tests that the message starts with the quoted path.
  EXPECT_EQ(errors[0].rfind("Cannot create file \"" + unreachable + "\"", 0), 0u) << errors[0];
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: a.bmp");
  EXPECT_FALSE(std::filesystem::exists(unreachable));
}
