#pragma once
// The drawing surface of a window or a paint box: pen, brush and the few operations the
// program draws with. Coordinates are in the owner's own pixels, origin at its top-left
// corner; all output is clipped to the owner.

#include <functional>

#include "platform/bitmap/bitmap.h"
#include "platform/ui/graphics.h"
#include "platform/ui/shown_picture.h"

class QImage;
class QPainter;
class QRect;

class TCanvas {
 public:
  // A canvas that draws into the image `surface` gives (asked before every operation) and
  // reports every changed rectangle to `changed` (a paint box: its widget shows the image).
  TCanvas(std::function<QImage*()> surface, std::function<void(const QRect&)> changed);
  // A canvas with no surface of its own: it draws only while a painter is lent to it
  // (a window, during its paint).
  TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;

  void MoveTo(int x, int y);
  // Draws from the pen position to (x, y), covering the start point and not the end
  // point, and leaves the pen position at (x, y).
  void LineTo(int x, int y);
  TPoint PenPos() const { return pen_pos_; }
  // Fills `rect`, right and bottom edges excluded, with the brush.
  void FillRect(const TRect& rect);
  // Copies `picture` at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, const TBitmap& picture);
  // Copies `source_rect` of `source` onto `dest_rect`, scaling when the sizes differ: an
  // enlargement repeats each pixel as a sharp square, a reduction averages the pixels each
  // destination pixel covers. Source pixels outside `source` are taken as white; nothing
  // outside it is read.
  void CopyRect(const TRect& dest_rect, const TBitmap& source, const TRect& source_rect);

  // Where the last picture copied still shows: every other drawing takes the
  // part it covers away. For a view's tooltip.
  const ShownPicture& Shown() const { return shown_; }

  // For the owning window: lends the painter of a paint in progress (null ends it).
  void SetActivePainter(QPainter* painter) { active_painter_ = painter; }

 private:
  template <class Operation>
  void Paint(Operation&& operation);
  QRect Bounds() const;
  void ShowPicture(const TBitmap& picture, QPoint origin, const QRect& covered);

  std::function<QImage*()> surface_;
  std::function<void(const QRect&)> changed_;
  QPainter* active_painter_ = nullptr;
  TPoint pen_pos_;
  ShownPicture shown_;
};
