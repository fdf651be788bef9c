// "GO" and the scrolled result view through the real window, with pictures loaded from
// files.

#include <QScrollBar>
#include <functional>
#include <string>
#include <vector>

#include <cstdlib>

#include "engine/expansion_unit.h"
#include "platform/codecs/picture_files.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"
#include "tests/support/bmp_builder.h"

namespace {

class GoTest : public WindowTest {
 protected:
  void Load(int width, int height) {
    AnswerDialogs({folder.Bmp("source.bmp", width, height)});
    Click(Form1->BitBtn1);
    ASSERT_TRUE(ImageLoaded);
  }
  void Go(int factor) {
    Click(factor == 2 ? Form1->SpeedButton1 : Form1->SpeedButton2);
    Click(Form1->BitBtn3);
  }
  static void UserMoves(TScrollBar* bar, QAbstractSlider::SliderAction action) {
    static_cast<QScrollBar*>(bar->Widget())->triggerAction(action);
  }
  // The result view shows result pixel (left + i, top + j) at (i, j) wherever that lies in
  // the result, and white elsewhere.
  bool ViewShowsResultFrom(int left, int top) {
    const QImage shown = Grab();
    for (int j = 0; j < 800; ++j) {
      for (int i = 0; i < 800; ++i) {
        const int x = left + i;
        const int y = top + j;
        const bool inside = x < ResultBitmap->Width() && y < ResultBitmap->Height();
        const QRgb expected = inside ? 0xFF000000u | ResultBitmap->Pixel(x, y) : kWhite;
        if (shown.pixel(432 + i, 16 + j) != expected) {
          ADD_FAILURE() << "view pixel " << i << ", " << j;
          return false;
        }
      }
    }
    return true;
  }
  // The engine's own enlargement of the loaded source.
  static TBitmap Expected(int factor) {
    TBitmap expected;
    expected.SetPixelFormat(pf32bit);
    expected.SetSize(factor * SourceBitmap->Width(), factor * SourceBitmap->Height());
    factor == 2 ? Expand2x(expected, *SourceBitmap) : Expand3x(expected, *SourceBitmap);
    return expected;
  }
  static bool ResultEquals(const TBitmap& expected) {
    if (ResultBitmap->Width() != expected.Width() || ResultBitmap->Height() != expected.Height()) {
      return false;
    }
    for (int y = 0; y < expected.Height(); ++y) {
      for (int x = 0; x < expected.Width(); ++x) {
        if (ResultBitmap->Pixel(x, y) != expected.Pixel(x, y))
          return false;
      }
    }
    return true;
  }
  PictureFolder folder;
};

enum class NothingLoaded { AtStart, AfterSourceClear, AfterOtherKindOfName };

class GoWithoutPictureTest : public GoTest, public ::testing::WithParamInterface<NothingLoaded> {};

}  // namespace

TEST_P(GoWithoutPictureTest, AnswersNoImageLoadedAndChangesNothingElse) {
  switch (GetParam()) {
    case NothingLoaded::AtStart:
      break;
    case NothingLoaded::AfterSourceClear:
      Load(5, 5);
      Click(Form1->BitBtn5);
      break;
    case NothingLoaded::AfterOtherKindOfName:
      AnswerDialogs({folder.Bmp("photo.gif", 5, 5)});
      Click(Form1->BitBtn1);
      ASSERT_EQ(errors.size(), 1u);  // the name is reported, nothing is read
      errors.clear();
      break;
  }
  Form1->timelabel->SetCaption("12.5");
  // A move before the first "GO" has no result to show: the view stays as it is.
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderSingleStepAdd);
  Click(Form1->BitBtn3);
  EXPECT_EQ(Form1->msglabel->Caption(), "no image loaded");
  EXPECT_EQ(ResultBitmap, nullptr);
  EXPECT_EQ(Form1->timelabel->Caption(), "12.5");
  EXPECT_EQ(Form1->Hscrollbar->Max(), 100);
  EXPECT_EQ(Form1->Vscrollbar->Max(), 100);
  EXPECT_EQ(Form1->Vscrollbar->Position(), 1);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kBtnFace));
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoWithoutPictureTest,
                         ::testing::Values(NothingLoaded::AtStart, NothingLoaded::AfterSourceClear,
                                           NothingLoaded::AfterOtherKindOfName),
                         [](const ::testing::TestParamInfo<NothingLoaded>& info) {
                           switch (info.param) {
                             case NothingLoaded::AtStart:
                               return "AtStart";
                             case NothingLoaded::AfterSourceClear:
                               return "AfterSourceClear";
                             case NothingLoaded::AfterOtherKindOfName:
                               return "AfterOtherKindOfName";
                           }
                           return "";
                         });

TEST_F(GoTest, TwoFoldOfFourHundredByThreeHundredFillsTheTopOfTheView) {
  Load(400, 300);
  Go(2);
  ASSERT_NE(ResultBitmap, nullptr);
  EXPECT_EQ(ResultBitmap->PixelFormat(), pf32bit);
  EXPECT_TRUE(ResultEquals(Expected(2)));
  EXPECT_EQ(Form1->Hscrollbar->Max(), 0);
  EXPECT_EQ(Form1->Vscrollbar->Max(), 0);
  EXPECT_EQ(Form1->Hscrollbar->Position(), 0);
  EXPECT_EQ(Form1->Vscrollbar->Position(), 0);
  EXPECT_TRUE(ViewShowsResultFrom(0, 0));  // white below row 600
  EXPECT_NE(Form1->timelabel->Caption(), "");
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: source.bmp");
  EXPECT_TRUE(errors.empty());
}

TEST_F(GoTest, ThreeFoldOfFourHundredSquareScrollsFourHundredEachWay) {
  Load(400, 400);
  Go(3);
  EXPECT_EQ(ResultBitmap->Width(), 1200);
  EXPECT_EQ(ResultBitmap->Height(), 1200);
  EXPECT_TRUE(ResultEquals(Expected(3)));
  EXPECT_EQ(Form1->Hscrollbar->Max(), 400);
  EXPECT_EQ(Form1->Vscrollbar->Max(), 400);
  EXPECT_TRUE(ViewShowsResultFrom(0, 0));

  // A thumb at its end shows the last 800 columns, then the last 800 rows.
  UserMoves(Form1->Hscrollbar, QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Form1->Hscrollbar->Position(), 400);
  EXPECT_TRUE(ViewShowsResultFrom(400, 0));
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderToMaximum);
  EXPECT_TRUE(ViewShowsResultFrom(400, 400));
  // One arrow click moves the view by one pixel, one in the trough by a whole view.
  UserMoves(Form1->Hscrollbar, QAbstractSlider::SliderSingleStepSub);
  EXPECT_TRUE(ViewShowsResultFrom(399, 400));
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderSingleStepSub);
  EXPECT_TRUE(ViewShowsResultFrom(399, 399));
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderPageStepSub);
  EXPECT_TRUE(ViewShowsResultFrom(399, 0));
}

TEST_F(GoTest, ScrollRangeFollowsTheResultsSize) {
  struct Case {
    int width, height, factor, h_max, v_max;
  };
  const Case cases[] = {
      {267, 100, 3, 1, 0},  // 801 wide
      {400, 401, 2, 0, 2},  // exactly 800 wide, 802 high
      {401, 401, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    Load(c.width, c.height);
    Go(c.factor);
    EXPECT_EQ(Form1->Hscrollbar->Max(), c.h_max);
    EXPECT_EQ(Form1->Vscrollbar->Max(), c.v_max);
  }
  UserMoves(Form1->Hscrollbar, QAbstractSlider::SliderToMaximum);
  EXPECT_TRUE(ViewShowsResultFrom(2, 0));
}

TEST_F(GoTest, GoAfterScrollingReturnsToTheTopLeftCornerThroughNestedCopies) {
  Load(400, 400);
  Go(3);
  UserMoves(Form1->Hscrollbar, QAbstractSlider::SliderToMaximum);
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderToMaximum);
  // Watch the notifications that "GO" raises while it sets the ranges.
  struct Copy {
    int result_width, x, y;
  };
  std::vector<Copy> copies;
  for (TScrollBar* bar : {Form1->Hscrollbar, Form1->Vscrollbar}) {
    bar->OnChange = [&copies, handler = bar->OnChange](TObject* sender) {
      copies.push_back(
          {ResultBitmap->Width(), Form1->Hscrollbar->Position(), Form1->Vscrollbar->Position()});
      handler(sender);
    };
  }
  Go(2);  // 800 × 800: both ranges shrink to 0
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].result_width, 800);
  EXPECT_EQ(copies[0].x, 0);
  EXPECT_EQ(copies[0].y, 400);
  EXPECT_EQ(copies[1].y, 0);
  EXPECT_EQ(Form1->Hscrollbar->Position(), 0);
  EXPECT_EQ(Form1->Vscrollbar->Position(), 0);
  EXPECT_TRUE(ResultEquals(Expected(2)));
  EXPECT_TRUE(ViewShowsResultFrom(0, 0));
}

TEST_F(GoTest, ResultClearThenAScrollMoveBringsTheResultBack) {
  Load(400, 400);
  Go(3);
  Click(Form1->BitBtn4);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kWhite));
  EXPECT_EQ(Form1->timelabel->Caption(), "");
  // A new load without "GO" leaves the result in place too.
  Load(10, 10);
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(ResultBitmap->Width(), 1200);
  EXPECT_TRUE(ViewShowsResultFrom(0, 1));
}

TEST_F(GoTest, StoreAfterGoWritesTheEnlargement) {
  Load(2, 2);
  Go(2);
  AnswerDialogs({folder.File("result.bmp")});
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: result.bmp");
  EXPECT_EQ(ReadFileText(folder.File("result.bmp")).size(), 118u);
  TBitmap stored;
  LoadBmpFile(stored, folder.File("result.bmp"));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(stored.Pixel(x, y), ResultBitmap->Pixel(x, y));
  }
}

// A source the engine can never enlarge (one row, one column) is refused before its result
// is sized, with the engine's own error: the view is white, its bars at an empty range, and
// the rest as it was.
TEST_F(GoTest, ASourceTheEngineRefusesStopsGoWithTheViewWhiteAndTheRestAsItWas) {
  const struct {
    int width, height;
    const char* error;
  } cases[] = {{5, 1, "Scan line index out of range."},
               {1, 5, "Source bitmap is less than 2 pixels wide."},
               {1, 1, "Scan line index out of range."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    errors.clear();
    Load(400, 400);
    Go(3);
    const std::string time = Form1->timelabel->Caption();
    Load(c.width, c.height);
    Go(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.error);
    EXPECT_EQ(ResultBitmap->Width(), 1200);  // not sized for the refused source
    EXPECT_EQ(ResultBitmap->Height(), 1200);
    EXPECT_EQ(Form1->timelabel->Caption(), time);
    EXPECT_EQ(Form1->Hscrollbar->Max(), 0);
    EXPECT_EQ(Form1->Vscrollbar->Max(), 0);
    EXPECT_EQ(Form1->resultlabel->Caption(), "");
    EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kWhite));
  }
}

namespace {

// Pictures whose "GO" fails: the view cleared, no result made.
struct FailingSource {
  const char* name;
  std::function<std::string(const PictureFolder&)> file;
};

void PrintTo(const FailingSource& source, std::ostream* os) {
  *os << source.name;
}

class FailedGoTest : public GoTest, public ::testing::WithParamInterface<FailingSource> {};

}  // namespace

// The result the failed "GO" sized was never computed: it is neither stored nor shown, and
// the last good result is gone too, until a "GO" succeeds again. The view is white and its
// bars offer nothing to move over.
TEST_P(FailedGoTest, LeavesNothingToStoreOrShowUntilAGoSucceeds) {
  Load(4, 4);
  Go(2);
  AnswerDialogs({GetParam().file(folder)});
  Click(Form1->BitBtn1);
  ASSERT_TRUE(ImageLoaded);
  Go(3);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Scan line index out of range.");
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "no result to store");
  EXPECT_EQ(Form1->Hscrollbar->Max(), 0);
  EXPECT_EQ(Form1->Vscrollbar->Max(), 0);
  EXPECT_EQ(Form1->resultlabel->Caption(), "");
  UserMoves(Form1->Hscrollbar, QAbstractSlider::SliderSingleStepAdd);
  UserMoves(Form1->Vscrollbar, QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kWhite));

  Load(2, 2);
  Go(2);
  AnswerDialogs({folder.File("result.bmp")});
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: result.bmp");
  EXPECT_EQ(ReadWholeFile(folder.File("result.bmp")).size(), 118u);
  EXPECT_EQ(dialogs_shown, 4);  // three loads and the last store: no dialog for the first
  EXPECT_EQ(errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FailedGoTest,
    ::testing::Values(
        FailingSource{"OneRow", [](const PictureFolder& f) { return f.Bmp("row.bmp", 5, 1); }},
        FailingSource{"EmptyFile",
                      [](const PictureFolder& f) { return f.WriteText("empty.bmp", ""); }}),
    [](const ::testing::TestParamInfo<FailingSource>& info) { return info.param.name; });

namespace {

// A black 1-bit BMP of width × height pixels: a file of an eighth of a byte per pixel.
std::vector<std::uint8_t> BlackOneBitBmp(int width, int height) {
  BmpBuilder file;
  file.width = width;
  file.height = height;
  file.bits_per_pixel = 1;
  file.colors_used = 2;
  file.palette = {0x000000, 0xFFFFFF};
  file.pixels.assign(
      (static_cast<std::size_t>(width) + 31) / 32 * 4 * static_cast<std::size_t>(height), 0);
  return file.Bytes();
}

}  // namespace

// 10923 × 10923 pixels three-fold are 32769 × 32769, whose BMP file would pass 4 GiB − 1.
// "GO" does not know yet whether the result will be stored as BMP or as PNG, which holds it:
// only the pixel budget refuses it (4.3 GB beside its source, past the default 4 GiB), before
// sizing the result, and there is nothing to store afterwards.
TEST_F(GoTest, AResultPastWhatABmpHoldsMeetsOnlyThePixelBudget) {
  Load(4, 4);
  Go(2);
  const std::string time = Form1->timelabel->Caption();
  AnswerDialogs({folder.Write("huge.bmp", BlackOneBitBmp(10923, 10923))});
  Click(Form1->BitBtn1);
  ASSERT_TRUE(ImageLoaded);
  Go(3);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Out of memory.");
  EXPECT_EQ(ResultBitmap->Width(), 8);
  EXPECT_EQ(Form1->timelabel->Caption(), time);
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->msglabel->Caption(), "no result to store");
  EXPECT_EQ(dialogs_shown, 2);
}

// "GO" checks the whole result, beside its source, against the pixel budget before it sizes
// the result: 200 × 200 (160,000 bytes) fits two-fold in 1 MiB but not three-fold.
TEST_F(GoTest, ResultOverThePixelBudgetIsOutOfMemoryBeforeItIsSized) {
  ::setenv("BITMAP_EXPANSION_PIXEL_BUDGET", "1M", 1);
  Load(200, 200);
  Go(2);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ResultBitmap->Width(), 400);
  Go(3);
  ::unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Out of memory.");
  EXPECT_NE(ResultBitmap->Width(), 600);
}

// What the failed "GO" leaves is what can be used: no result, so an empty view whose bars
// offer no range and whose texts name nothing; the bars no longer move an old picture.
TEST_F(GoTest, AFailedGoEmptiesTheResultViewAndItsBars) {
  Load(600, 600);
  Go(2);  // 1200 × 1200
  Form1->Hscrollbar->SetPosition(300);
  Form1->Vscrollbar->SetPosition(200);
  ASSERT_EQ(Form1->resultlabel->Caption(), "1200 \u00D7 1200, x 2, 100 %");
  ::setenv("BITMAP_EXPANSION_PIXEL_BUDGET", "8M", 1);
  Go(3);
  ::unsetenv("BITMAP_EXPANSION_PIXEL_BUDGET");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Out of memory.");
  EXPECT_TRUE(AllPixels(Grab(), BoundsOf(Form1->PaintBox2), kWhite));
  for (TScrollBar* bar : {Form1->Hscrollbar, Form1->Vscrollbar}) {
    EXPECT_EQ(bar->Max(), 0);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(static_cast<QScrollBar*>(bar->Widget())->maximum(), 0);
  }
  EXPECT_EQ(Form1->resultlabel->Caption(), "");
  EXPECT_EQ(Form1->PaintBox2->PictureHintAt(100, 100), "");
}

// The block the result's pixels lie in: its lowest row's address (rows are bottom-up).
static const void* ResultBlock() {
  return ResultBitmap->ScanLine(ResultBitmap->Height() - 1);
}

// The memory made after a load holds either factor: "x 2", "x 3" and "x 2" again all fill the
// one block, each with the exact enlargement, from the first "GO" on (which may have to wait
// for the block).
TEST_F(GoTest, EitherFactorFillsTheMemoryMadeAfterTheLoad) {
  Load(401, 300);
  Go(2);
  ASSERT_TRUE(ResultEquals(Expected(2)));
  const void* block = ResultBlock();
  EXPECT_GE(ResultBitmap->MemoryBytes(), std::size_t{9} * 401 * 300 * 4);
  Go(3);
  EXPECT_EQ(ResultBlock(), block);
  EXPECT_TRUE(ResultEquals(Expected(3)));
  Go(2);
  EXPECT_EQ(ResultBlock(), block);
  EXPECT_TRUE(ResultEquals(Expected(2)));
  EXPECT_TRUE(errors.empty());
}

// While the next result's memory is made, and after a load that failed or a "clear", the
// last result stays whole: it scrolls and stores as before, and the next "GO" enlarges the
// picture loaded last.
TEST_F(GoTest, MemoryForTheNextResultLeavesTheLastOneWhole) {
  Load(300, 300);
  Go(3);
  const TBitmap last_result = Expected(3);
  AnswerDialogs({folder.Bmp("larger.bmp", 500, 400)});
  Click(Form1->BitBtn1);
  ASSERT_TRUE(ImageLoaded);
  const TBitmap next_result = Expected(3);
  for (const auto& step : std::vector<std::function<void()>>{
           [&] {
             AnswerDialogs({folder.File("missing.bmp")});
             Click(Form1->BitBtn1);
           },
           [&] { Click(Form1->BitBtn5); }, [&] { Click(Form1->BitBtn4); }}) {
    errors.clear();
    step();
    EXPECT_TRUE(ResultEquals(last_result));
    UserMoves(Form1->Hscrollbar, QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(ViewShowsResultFrom(Form1->Hscrollbar->Position(), 0));
  }
  AnswerDialogs({folder.File("last.bmp")});
  Click(Form1->BitBtn2);
  TBitmap stored;
  LoadBmpFile(stored, folder.File("last.bmp"));
  EXPECT_EQ(stored.Width(), 900);
  EXPECT_EQ(stored.Pixel(899, 0), last_result.Pixel(899, 0));

  AnswerDialogs({folder.File("larger.bmp")});
  Click(Form1->BitBtn1);
  Go(3);
  EXPECT_TRUE(ResultEquals(next_result));
}
