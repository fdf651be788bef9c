#pragma once
// A view that shows part of a picture at its zoom, scrolled by two bars whose positions
// are the picture's column and row at the view's top-left corner.

#include "platform/bitmap/bitmap.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/scroll_bar.h"

// Copies the part of `picture` from column x, row y that the view shows at its zoom.
// At 1:1 the view's w × h pixels show the picture's pixels one to one.
void CopyZoomedBlock(TPaintBox* view, const TBitmap& picture, int x, int y);
// The bars' ranges for `picture` at the view's zoom, and a page step of one view.
void SetZoomedRanges(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down);
// Back to 1:1, with a page step of one view: for a new result.
void ResetZoom(TPaintBox* view, TScrollBar* across, TScrollBar* down);
// Carries out the view's zoom request (during its OnZoom) on `picture`: the new zoom, the
// bars' ranges and positions that keep the picture's point under the anchor in place, and
// one drawing of the view through the bars' change handler.
void ZoomScrolledView(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                      TScrollBar* down);
