#pragma once
// A view that shows part of a picture at its zoom, scrolled to the picture's column and
// row at the view's top-left corner: the positions of two bars, or with no bars (both
// null) the view's own scroll position.

#include "platform/bitmap/bitmap.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/scroll_bar.h"

// Copies the part of `picture` from column x, row y that the view shows at its zoom.
// At 1:1 the view's w × h pixels show the picture's pixels one to one.
void CopyZoomedBlock(TPaintBox* view, const TBitmap& picture, int x, int y);
// The scroll ranges for `picture` at the view's zoom, and a page step of one view.
void SetZoomedRanges(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down);
// Back to 1:1, with a page step of one view: for a new picture.
void ResetZoom(TPaintBox* view, TScrollBar* across, TScrollBar* down);
// Sets the view's zoom and scroll position, with the ranges that follow, and draws it once
// (through the bars' change handler where it has bars).
void ShowZoomed(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down,
                double zoom, int x, int y);
// Carries out the view's zoom request (during its OnZoom) on `picture`: the new zoom and
// the position that keeps the picture's point under the anchor in place.
void ZoomScrolledView(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                      TScrollBar* down);
