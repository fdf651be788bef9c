// The band-by-band writers against the whole-picture stores: the same bytes for pictures of
// one band and of many, fed in bands of every kind of size, on one worker and on several; and
// a writer that is not given every row leaves the earlier file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/bmp/bmp_band_writer.h"
#include "platform/codecs/jpeg/jpeg_row_writer.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/png/png_row_writer.h"
#include "platform/core/exception.h"
#include "pool_pieces.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Noise rows and smooth rows, with top bytes that the PNG form must drop.
TBitmap BusyPicture(int width, int height, unsigned seed) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y,
                      y % 3 ? static_cast<std::uint32_t>(random())
                            : static_cast<std::uint32_t>(x / 5 * 0x010203) | 0x7F000000u);
  return bitmap;
}

// Band heights from 1 row to a few hundred, chosen at random.
std::vector<int> RandomBands(int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> bands;
  for (int rows = 0; rows < height;) {
    const int band = std::min(height - rows, 1 + static_cast<int>(random() % 300));
    bands.push_back(band);
    rows += band;
  }
  return bands;
}

// Rows [top, top + rows) of the picture as the file holds them: the lowest row first.
std::vector<std::uint8_t> FileRows(const TBitmap& picture, int top, int rows) {
  const std::size_t row_bytes = 4 * static_cast<std::size_t>(picture.Width());
  std::vector<std::uint8_t> bytes;
  for (int row = top + rows - 1; row >= top; --row) {
    const auto* words = reinterpret_cast<const std::uint8_t*>(picture.ScanLine(row));
    bytes.insert(bytes.end(), words, words + row_bytes);
  }
  return bytes;
}

// The order in which the bands reach the writer.
enum class BandOrder { BottomUpInTurn, TopDown, Shuffled, OnFourThreads };

// `bands` are heights from the picture's bottom up.
void StreamBmp(const TBitmap& picture, const std::string& path, const std::vector<int>& bands,
               BandOrder order) {
  BmpBandWriter writer(path, picture.Width(), picture.Height());
  struct Band {
    int top;
    int rows;
  };
  std::vector<Band> placed;
  int bottom = picture.Height();  // the rows below this one are placed
  for (const int rows : bands) {
    placed.push_back({bottom - rows, rows});
    bottom -= rows;
  }
  switch (order) {
    case BandOrder::BottomUpInTurn:
      for (const Band band : placed)
        writer.WriteRows(FileRows(picture, band.top, band.rows).data(),
                         static_cast<std::size_t>(band.rows));
      break;
    case BandOrder::TopDown:
    case BandOrder::Shuffled:
      if (order == BandOrder::TopDown)
        std::reverse(placed.begin(), placed.end());
      else
        std::shuffle(placed.begin(), placed.end(), std::mt19937(bands.size()));
      for (const Band band : placed)
        writer.WriteRowsAt(static_cast<std::size_t>(band.top),
                           FileRows(picture, band.top, band.rows).data(),
                           static_cast<std::size_t>(band.rows));
      break;
    case BandOrder::OnFourThreads: {
      std::vector<std::thread> threads;
      for (std::size_t first = 0; first < 4; ++first)
        threads.emplace_back([&, first] {
          for (std::size_t i = first; i < placed.size(); i += 4)
            writer.WriteRowsAt(static_cast<std::size_t>(placed[i].top),
                               FileRows(picture, placed[i].top, placed[i].rows).data(),
                               static_cast<std::size_t>(placed[i].rows));
        });
      for (std::thread& thread : threads)
        thread.join();
      break;
    }
  }
  writer.Commit();
}

void StreamPng(const TBitmap& picture, const std::string& path) {
  PngRowWriter writer(path, picture.Width(), picture.Height());
  for (int row = 0; row < picture.Height(); ++row)
    writer.WriteRow(picture.ScanLine(row));
  writer.Commit();
}

struct Size {
  int width;
  int height;
};

// One band of the PNG compressor, a few, and many narrow ones (1 MiB of rows each).
const Size kSizes[] = {{1, 1}, {7, 3}, {300, 5000}, {2, 70000}, {1500, 700}};

TEST(BandWriters, BmpBandsGiveTheBytesOfTheWholePictureStore) {
  const ScratchFolder folder;
  unsigned seed = 0;
  for (const Size size : kSizes) {
    const TBitmap picture = BusyPicture(size.width, size.height, ++seed);
    StoreBmpFile(picture, folder.File("whole.bmp"));
    for (const auto& bands : {std::vector<int>{size.height}, std::vector<int>(size.height, 1),
                              RandomBands(size.height, seed)}) {
      for (const BandOrder order : {BandOrder::BottomUpInTurn, BandOrder::TopDown,
                                    BandOrder::Shuffled, BandOrder::OnFourThreads}) {
        StreamBmp(picture, folder.File("bands.bmp"), bands, order);
        EXPECT_TRUE(ReadWholeFile(folder.File("whole.bmp")) ==
                    ReadWholeFile(folder.File("bands.bmp")))
            << size.width << " x " << size.height << " in " << bands.size() << " bands, order "
            << static_cast<int>(order);
      }
    }
  }
}

TEST(BandWriters, PngRowsGiveTheSameBytesOnAnyNumberOfThreads) {
  const ScratchFolder folder;
  unsigned seed = 10;
  for (const Size size : kSizes) {
    const TBitmap picture = BusyPicture(size.width, size.height, ++seed);
    StreamPng(picture, folder.File("alone.png"));
    for (const unsigned threads : {3u, 8u}) {
      const PoolPieces pool(threads);
      StreamPng(picture, folder.File("rows.png"));
      EXPECT_TRUE(ReadWholeFile(folder.File("alone.png")) == ReadWholeFile(folder.File("rows.png")))
          << size.width << " x " << size.height << " on " << threads << " threads";
    }
  }
}

TEST(BandWriters, AnUnfinishedFileLeavesTheEarlierOne) {
  const ScratchFolder folder;
  const std::string bmp = folder.WriteText("old.bmp", "earlier");
  const std::string png = folder.WriteText("old.png", "earlier");
  const std::string jpeg = folder.WriteText("old.jpg", "earlier");
  const TBitmap picture = BusyPicture(400, 3000, 5);
  {
    BmpBandWriter writer(bmp, picture.Width(), picture.Height());
    std::vector<std::uint8_t> row(4 * 400);
    writer.WriteRows(row.data(), 1);
    EXPECT_THROW(writer.Commit(), EInvalidArgument);
    EXPECT_THROW(writer.WriteRows(row.data(), 3000), EInvalidArgument);
  }
  {
    PngRowWriter writer(png, picture.Width(), picture.Height());
    for (int row = 0; row < 2000; ++row)
      writer.WriteRow(picture.ScanLine(row));
    EXPECT_THROW(writer.Commit(), EInvalidArgument);
  }
  {
    JpegRowWriter writer(jpeg, picture.Width(), picture.Height(), 90);
    for (int row = 0; row < 2000; ++row)
      writer.WriteRow(picture.ScanLine(row));
    EXPECT_THROW(writer.Commit(), EInvalidArgument);
  }
  EXPECT_EQ(ReadFileText(bmp), "earlier");
  EXPECT_EQ(ReadFileText(png), "earlier");
  EXPECT_EQ(ReadFileText(jpeg), "earlier");
  EXPECT_EQ(folder.Names().size(), 3u) << "a temporary file stayed behind";
}

TEST(BandWriters, BmpRowsOutsideThePictureOrWrittenTwiceAreRefused) {
  const ScratchFolder folder;
  const std::string path = folder.WriteText("old.bmp", "earlier");
  {
    BmpBandWriter writer(path, 3, 10);
    ASSERT_TRUE(writer.WritesAnyOrder());
    const std::vector<std::uint8_t> rows(4 * 3 * 10);
    writer.WriteRowsAt(2, rows.data(), 4);
    EXPECT_THROW(writer.WriteRowsAt(5, rows.data(), 2), EInvalidArgument) << "row 5 twice";
    EXPECT_THROW(writer.WriteRowsAt(0, rows.data(), 3), EInvalidArgument) << "row 2 twice";
    EXPECT_THROW(writer.WriteRowsAt(8, rows.data(), 3), EInvalidArgument) << "past the bottom";
    EXPECT_THROW(writer.WriteRowsAt(11, rows.data(), 0), EInvalidArgument);
    writer.WriteRowsAt(0, rows.data(), 2);
    EXPECT_THROW(writer.Commit(), EInvalidArgument) << "rows 6 to 9 are missing";
  }
  EXPECT_EQ(ReadFileText(path), "earlier");
  EXPECT_EQ(folder.Names().size(), 1u) << "a temporary file stayed behind";
}

// A band whose write failed (past the file-size limit) is not written, even though its rows
// were given: the file cannot be committed, and the earlier one stays.
TEST(BandWriters, BmpAfterAFailedWriteCannotBeCommitted) {
  const ScratchFolder folder;
  const std::string path = folder.WriteText("old.bmp", "earlier");
  {
    BmpBandWriter writer(path, 100, 100);
    const std::vector<std::uint8_t> rows(4 * 100 * 100);
    {
      const FileSizeLimit limit(20000);
      EXPECT_THROW(writer.WriteRowsAt(0, rows.data(), 50), EWriteError);
    }
    writer.WriteRowsAt(50, rows.data(), 50);
    EXPECT_THROW(writer.Commit(), EWriteError);
  }
  EXPECT_EQ(ReadFileText(path), "earlier");
  EXPECT_EQ(folder.Names().size(), 1u) << "a temporary file stayed behind";
}

// JPEG rows go to the file as libjpeg's buffer fills: a write that fails reaches the caller,
// the writer takes no more rows, and the earlier file stays.
TEST(BandWriters, JpegAfterAFailedWriteTakesNoMoreRows) {
  const ScratchFolder folder;
  const std::string path = folder.WriteText("old.jpg", "earlier");
  const TBitmap picture = BusyPicture(1000, 1000, 7);
  {
    JpegRowWriter writer(path, picture.Width(), picture.Height(), 100);
    {
      const FileSizeLimit limit(20000);
      EXPECT_THROW(
          for (int row = 0; row < picture.Height(); ++row) writer.WriteRow(picture.ScanLine(row)),
          EWriteError);
    }
    EXPECT_THROW(writer.WriteRow(picture.ScanLine(0)), EInvalidArgument);
  }
  EXPECT_EQ(ReadFileText(path), "earlier");
  EXPECT_EQ(folder.Names().size(), 1u) << "a temporary file stayed behind";
}

TEST(BandWriters, JpegRowsPastTheBottomAreRefused) {
  const ScratchFolder folder;
  const TBitmap picture = BusyPicture(5, 3, 1);
  JpegRowWriter writer(folder.File("small.jpg"), 5, 3, 90);
  for (int row = 0; row < 3; ++row)
    writer.WriteRow(picture.ScanLine(row));
  EXPECT_THROW(writer.WriteRow(picture.ScanLine(0)), EInvalidArgument);
  writer.Commit();
  EXPECT_EQ(folder.Names().size(), 1u);
}

// A device takes its bytes in order: the bands come bottom first, and any other order is
// refused instead of written in the wrong place.
TEST(BandWriters, BmpToADeviceTakesTheBandsBottomFirst) {
  BmpBandWriter writer("/dev/null", 3, 10);
  EXPECT_FALSE(writer.WritesAnyOrder());
  const std::vector<std::uint8_t> rows(4 * 3 * 10);
  EXPECT_THROW(writer.WriteRowsAt(0, rows.data(), 4), EInvalidArgument);
  writer.WriteRowsAt(6, rows.data(), 4);
  writer.WriteRows(rows.data(), 5);
  writer.WriteRowsAt(0, rows.data(), 1);
  writer.Commit();
}

TEST(BandWriters, RefuseWhatTheWholePictureStoresRefuse) {
  const ScratchFolder folder;
  EXPECT_THROW(BmpBandWriter(folder.File("huge.bmp"), 40000, 30000), EInvalidGraphicOperation);
  EXPECT_THROW(PngRowWriter(folder.File("empty.png"), 0, 5), EPNG);
  EXPECT_THROW(JpegRowWriter(folder.File("wide.jpg"), 70000, 5, 90), EInvalidGraphicOperation);
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
