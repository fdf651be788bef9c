/*
 * Checks TBitmap through its public calls. Rows sit a fixed step apart in either storage order,
 * and a row outside the picture throws EInvalidGraphicOperation. Resizing keeps the pixel format
 * and zeroes the pixels, while a size that cannot be held throws and keeps the old picture. Moving
 * a bitmap hands everything over and leaves an empty, reusable one.
 */
#include "platform/bitmap/bitmap.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace {

TEST(Bitmap, RowsAreEquallySpacedInEitherStorageOrder) {
  for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    TBitmap bitmap(order);
    bitmap.SetSize(3, 4);
    // Bytes from row 1 to row 0 are positive when bottom-up, where row 0 lies after row 1 in
    // memory: 12 for these 3-pixel rows.
    const auto step = reinterpret_cast<const char*>(bitmap.ScanLine(0)) -
                      reinterpret_cast<const char*>(bitmap.ScanLine(1));
    EXPECT_EQ(step, order == TRowOrder::BottomUp ? 12 : -12);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(reinterpret_cast<const char*>(bitmap.ScanLine(row)),
                reinterpret_cast<const char*>(bitmap.ScanLine(0)) - row * step);
    }
  }
}

TEST(Bitmap, RowRequestOutsideThePictureThrows) {
  TBitmap bitmap;
  bitmap.SetSize(5, 1);
  EXPECT_NO_THROW(bitmap.ScanLine(0));
  // Row 1 is just past a one-row picture. Only this exception type is caught, so another one fails
  // the test, and no throw at all reaches FAIL.
  for (int row : {-1, 1, 1000}) {
    try {
      bitmap.ScanLine(row);
      FAIL() << "row " << row;
    } catch (const EInvalidGraphicOperation& error) {
      EXPECT_STREQ(error.what(), "Scan line index out of range");
    }
  }
  TBitmap empty;
  EXPECT_THROW(empty.ScanLine(0), EInvalidGraphicOperation);
}

TEST(Bitmap, ResizingKeepsThePixelFormatAndZeroesThePixels) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetWidth(2);
  bitmap.SetHeight(2);
  bitmap.SetPixel(1, 1, 0xFF123456u);
  // Pixel (1, 1) is still inside the new 3 × 2 picture, yet it must read back zero.
  bitmap.SetWidth(3);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(bitmap.Pixel(column, row), 0u);
}

TEST(Bitmap, SizesThatCannotBeAllocatedFailCleanly) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  bitmap.SetPixel(0, 0, 7);
  // Both sides fit in int but the picture cannot be held. The checks below show that a failed
  // resize keeps size and pixels.
  EXPECT_THROW(bitmap.SetSize(2'000'000'000, 2'000'000'000), EOutOfMemory);
  EXPECT_THROW(bitmap.SetSize(-1, 2), EInvalidArgument);
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Pixel(0, 0), 7u);
}

TEST(Bitmap, ConversionTo32BitsClearsTopBytes) {
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetPixel(0, 0, 0xAB010203u);
  bitmap.SetPixelFormat(pf32bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x00010203u);
  // A bitmap that already has 32 bits per pixel keeps its words whole.
  bitmap.SetPixel(0, 0, 0xAB010203u);
  bitmap.SetPixelFormat(pf32bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xAB010203u);
}

TEST(Bitmap, ShrinkingAndGrowingAgainGivesZeroWordsOfTheNewSize) {
  TBitmap bitmap;
  bitmap.SetSize(64, 64);
  bitmap.SetPixel(3, 3, 0xFFFFFFFFu);
  bitmap.SetSize(4, 4);
  bitmap.SetPixel(3, 3, 0xFFFFFFFFu);
  // Both writes to (3, 3) lie inside 100 × 50, so a word left over from either earlier size would
  // show.
  bitmap.SetSize(100, 50);
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 100; ++column)
      ASSERT_EQ(bitmap.Pixel(column, row), 0u);
}

TEST(Bitmap, MovingHandsOverThePixelsAndLeavesAnEmptyBitmap) {
  TBitmap source(TRowOrder::TopDown);
  source.SetSize(2, 3);
  source.SetPixelFormat(pf24bit);
  source.SetPixel(1, 2, 0x00ABCDEFu);
  TBitmap target;
  target = std::move(source);
  EXPECT_EQ(target.Width(), 2);
  EXPECT_EQ(target.Height(), 3);
  EXPECT_EQ(target.PixelFormat(), pf24bit);
  EXPECT_EQ(target.RowOrder(), TRowOrder::TopDown);
  EXPECT_EQ(target.Pixel(1, 2), 0x00ABCDEFu);
  EXPECT_EQ(source.Width(), 0);
  EXPECT_EQ(source.Height(), 0);
  EXPECT_THROW(source.ScanLine(0), EInvalidGraphicOperation);
  source.SetSize(1, 1);  // usable again
  EXPECT_EQ(source.Pixel(0, 0), 0u);
}

}  // namespace
