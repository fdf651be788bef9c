// The paint box's canvas: lines cover their start and not their end point, rectangles
// leave out their right and bottom edges, output is clipped to the box, and copies read
// nothing outside the source.

#include "platform/ui/canvas.h"
#include "tests/app/window_fixture.h"

TEST_F(WindowTest, LineCoversItsStartPointAndNotItsEndPoint) {
  TCanvas& canvas = Form1->PaintBox1->Canvas();
  canvas.Pen.Color = clBlack;
  canvas.MoveTo(2, 5);
  canvas.LineTo(6, 5);
  canvas.LineTo(6, 1);
  const QImage& view = Form1->PaintBox1->Surface();
  for (int x = 2; x <= 6; ++x)
    EXPECT_EQ(view.pixel(x, 5), kBlack) << x;
  for (int y = 2; y <= 5; ++y)
    EXPECT_EQ(view.pixel(6, y), kBlack) << y;
  EXPECT_EQ(view.pixel(6, 1), kBtnFace);
  EXPECT_EQ(view.pixel(1, 5), kBtnFace);
  EXPECT_EQ(canvas.PenPos().X, 6);
  EXPECT_EQ(canvas.PenPos().Y, 1);
}

TEST_F(WindowTest, DrawIsClippedToTheBoxAndCopyRectPaintsOutsideTheSourceWhite) {
  TBitmap picture;
  picture.SetSize(3, 2);
  picture.SetPixelFormat(pf32bit);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x)
      picture.SetPixel(x, y, 0xAB000000u | (y * 3 + x + 1));
  }
  TCanvas& canvas = Form1->PaintBox1->Canvas();
  canvas.Draw(398, 399, picture);  // only 2 × 1 pixels lie inside the 400 × 400 box
  const QImage& view = Form1->PaintBox1->Surface();
  EXPECT_EQ(view.pixel(398, 399), 0xFF000001u);
  EXPECT_EQ(view.pixel(399, 399), 0xFF000002u);
  EXPECT_EQ(view.pixel(397, 399), kBtnFace);

  canvas.CopyRect(Rect(0, 0, 5, 4), picture, Rect(1, 1, 6, 5));
  EXPECT_EQ(view.pixel(0, 0), 0xFF000005u);
  EXPECT_EQ(view.pixel(1, 0), 0xFF000006u);
  EXPECT_EQ(view.pixel(2, 0), kWhite);
  EXPECT_EQ(view.pixel(0, 1), kWhite);
  EXPECT_EQ(view.pixel(4, 3), kWhite);
  EXPECT_EQ(view.pixel(5, 0), kBtnFace);
  EXPECT_EQ(Grab().pixel(8 + 1, 144 + 0), 0xFF000006u);
}
