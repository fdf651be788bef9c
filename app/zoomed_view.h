#pragma once
// A view that shows part of a picture at its zoom, scrolled to the picture's column and
// row at the view's top-left corner: the positions of two bars, or with no bars (both
// null) the view's own scroll position. Where the view centres its picture, a picture
// smaller than the view lies in its middle on a grey margin.

#include "platform/bitmap/bitmap.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/scroll_bar.h"

// A point of a picture in its own pixels, between pixels too: (0.5, 0.5) is the centre of
// pixel (0, 0).
struct PicturePoint {
  double X = 0;
  double Y = 0;
};

// The colour around a centred picture, which no white or black picture edge blends into.
inline constexpr TColor kViewMargin = static_cast<TColor>(0x808080);

// Copies the part of `picture` from column x, row y that the view shows at its zoom (the
// whole picture, centred, where it is smaller than a centring view). At 1:1 the view's
// w × h pixels show the picture's pixels one to one.
void CopyZoomedBlock(TPaintBox* view, const TBitmap& picture, int x, int y);
// The view's scroll position: its bars' or its own.
TPoint ScrolledTo(TPaintBox* view, TScrollBar* across, TScrollBar* down);
// The picture's point that the view's pixel `at` shows.
PicturePoint PictureAt(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                       TScrollBar* down, TPoint at);
// The scroll ranges for `picture` at the view's zoom, and a page step of one view.
void SetZoomedRanges(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down);
// Back to 1:1 from the top-left corner, not centred, with a page step of one view: for a
// new picture.
void ResetZoom(TPaintBox* view, TScrollBar* across, TScrollBar* down);
// Sets the view's zoom and places the picture's point `corner` at its top-left corner (a
// point between pixels through the view's picture shift), within the ranges that follow;
// draws it once. Setting the bars raises nothing.
void ShowZoomed(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down,
                double zoom, PicturePoint corner);
// The zoom that `action` asks for from `zoom`: a step in, a step out (not below `fit`),
// `fit` itself or 1:1.
double RequestedZoom(TZoomAction action, double zoom, double fit);
// The fit zoom of `picture` in the view.
double FitZoomOf(TPaintBox* view, const TBitmap& picture);
// Zooms the view to `zoom`, keeping the picture's point under the view's pixel `anchor` in
// place, and from then on centres a picture smaller than the view.
void ZoomViewTo(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down,
                double zoom, TPoint anchor);
// Carries out the view's zoom request (during its OnZoom) on `picture`.
void ZoomScrolledView(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                      TScrollBar* down);
