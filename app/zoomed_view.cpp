/*
 * Draws and scrolls a zoomed part of a picture in a view, and changes its zoom around a fixed
 * point. Each axis is placed on its own by PlaceAxis: either the whole centred picture with a
 * margin, or the span from the scroll position drawn shifted left by the view's picture shift.
 * PictureAt inverts that placement, and CornerPlace turns a picture point into a scroll position
 * and a shift. ZoomViewTo chains them: it reads the point under the anchor at the old place, then
 * ShowZoomed sets the zoom, shift, ranges and bars, then draws.
 */
#include "app/zoomed_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/view_zoom.h"

namespace {

// Whole picture pixels a view of `view_size` pixels shows at `zoom`: a page's step.
int WholeSpan(int view_size, double zoom) {
  // The small addition keeps exact quotients whole: 600 / 1.5 gives 400, not 399. A zoom larger
  // than the view still pages by at least one pixel.
  return std::max(static_cast<int>(std::floor(view_size / zoom + 1e-9)), 1);
}

// Takes a bar's change handler away for as long as it lives.
class QuietBar {
 public:
  // The handler is put back when the object is destroyed, so the bar stays silent only within the
  // declaring scope.
  explicit QuietBar(TScrollBar* bar) : bar_(bar), change_(std::exchange(bar->OnChange, nullptr)) {}
  ~QuietBar() { bar_->OnChange = change_; }
  QuietBar(const QuietBar&) = delete;
  QuietBar& operator=(const QuietBar&) = delete;

 private:
  TScrollBar* bar_;
  TNotifyEvent change_;
};

// One direction of what a view shows: `span` picture pixels from `start` over `length` view
// pixels from `offset` (before the view's edge for a shifted place, after it for a margin).
struct AxisPlace {
  int start = 0;
  int span = 0;
  int offset = 0;
  int length = 0;
  bool margin = false;
};

AxisPlace PlaceAxis(int picture_size, int view_size, double zoom, int position, int shift,
                    bool centres) {
  const auto shown = static_cast<int>(std::lround(picture_size * zoom));
  // The margin is only set for a picture strictly smaller than the view. Picture 100 at zoom 2 in
  // view 300: shown 200, offset 50, margin true.
  if (centres && picture_size > 0 && shown <= view_size)
    return {0, picture_size, (view_size - shown) / 2, shown, shown < view_size};
  const int span = ZoomedSpan(view_size + shift, zoom);
  // The negative offset starts drawing `shift` view pixels before the edge, so a partly shown
  // picture pixel can sit at the corner.
  return {position, span, -shift, static_cast<int>(std::lround(span * zoom)), false};
}

AxisPlace PlaceAcross(TPaintBox* view, const TBitmap& picture, int x) {
  return PlaceAxis(picture.Width(), view->Width(), view->Zoom(), x, view->PictureShift().X,
                   view->CentresPicture());
}
AxisPlace PlaceDown(TPaintBox* view, const TBitmap& picture, int y) {
  return PlaceAxis(picture.Height(), view->Height(), view->Zoom(), y, view->PictureShift().Y,
                   view->CentresPicture());
}

double PictureAtAxis(const AxisPlace& place, double zoom, int at) {
  // Example: start 10, offset -1, zoom 2, view pixel 5 gives 10 + 6 / 2 = 13.
  return place.start + (at - place.offset) / zoom;
}

// The scroll position and shift that put picture coordinate `corner` at the view's edge,
// within the range; a shift only where a picture pixel is larger than a view pixel.
std::pair<int, int> CornerPlace(double corner, int picture_size, int view_size, double zoom) {
  const int range = ZoomedScrollRange(picture_size, view_size, zoom);
  const double last = std::max(picture_size - view_size / zoom, 0.0);
  // Clamping keeps the corner from running past the last picture point that still fills the view.
  corner = std::clamp(corner, 0.0, last);
  if (zoom <= 1.0)
    return {std::min(static_cast<int>(std::lround(corner)), range), 0};
  int position = static_cast<int>(std::floor(corner));
  auto shift = static_cast<int>(std::lround((corner - position) * zoom));
  // A shift as wide as a whole zoomed picture pixel rolls over into the next position. Corner 10.9
  // at zoom 4: position 10, shift round(3.6) = 4, so position 11 with shift 0.
  if (shift >= static_cast<int>(std::lround(zoom))) {
    ++position;
    shift = 0;
  }
  // Past the range, the shift is dropped and the view is pinned to the range's end.
  if (position > range)
    return {range, 0};
  return {position, shift};
}

}  // namespace

void CopyZoomedBlock(TPaintBox* view, const TBitmap& picture, int x, int y) {
  const AxisPlace across = PlaceAcross(view, picture, x);
  const AxisPlace down = PlaceDown(view, picture, y);
  // The margin is filled across the whole view first; the copy that follows then lies over it.
  if (across.margin || down.margin) {
    TCanvas& canvas = view->Canvas();
    canvas.Brush.Color = kViewMargin;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect(0, 0, view->Width(), view->Height()));
  }
  // Where the rectangle reaches past the picture, the view shows white.
  view->Canvas().CopyRect(
      Rect(across.offset, down.offset, across.offset + across.length, down.offset + down.length),
      picture, Rect(across.start, down.start, across.start + across.span, down.start + down.span));
}

TPoint ScrolledTo(TPaintBox* view, TScrollBar* across, TScrollBar* down) {
  // Both bars are needed; if either is null, the view's own scroll position is used.
  return across && down ? TPoint{across->Position(), down->Position()} : view->ScrollPosition();
}

PicturePoint PictureAt(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                       TScrollBar* down, TPoint at) {
  const TPoint position = ScrolledTo(view, across, down);
  return {PictureAtAxis(PlaceAcross(view, picture, position.X), view->Zoom(), at.X),
          PictureAtAxis(PlaceDown(view, picture, position.Y), view->Zoom(), at.Y)};
}

void SetZoomedRanges(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                     TScrollBar* down) {
  const double zoom = view->Zoom();
  const int max_x = ZoomedScrollRange(picture.Width(), view->Width(), zoom);
  const int max_y = ZoomedScrollRange(picture.Height(), view->Height(), zoom);
  // Without bars, only the view's scroll range is set, and no page step.
  if (!across || !down) {
    view->SetScrollMax(TPoint{max_x, max_y});
    return;
  }
  across->SetMax(max_x);
  down->SetMax(max_y);
  across->SetLargeChange(WholeSpan(view->Width(), zoom));
  down->SetLargeChange(WholeSpan(view->Height(), zoom));
}

void ResetZoom(TPaintBox* view, TScrollBar* across, TScrollBar* down) {
  view->SetZoom(1.0);
  view->SetCentresPicture(false);
  view->SetPictureShift(TPoint{0, 0});
  if (across && down) {
    across->SetLargeChange(view->Width());
    down->SetLargeChange(view->Height());
  }
}

void ShowZoomed(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down,
                double zoom, PicturePoint corner) {
  const auto [x, shift_x] = CornerPlace(corner.X, picture.Width(), view->Width(), zoom);
  const auto [y, shift_y] = CornerPlace(corner.Y, picture.Height(), view->Height(), zoom);
  // The zoom and shift are set before SetZoomedRanges, which reads the view's zoom. The corner
  // above used the new `zoom` argument, not the view's old zoom.
  view->SetZoom(zoom);
  view->SetPictureShift(TPoint{shift_x, shift_y});
  if (across && down) {
    // The bars are set quietly and the view drawn once, at its new zoom and place.
    const QuietBar quiet_across(across);
    const QuietBar quiet_down(down);
    SetZoomedRanges(view, picture, across, down);
    across->SetPosition(x);
    down->SetPosition(y);
  } else {
    SetZoomedRanges(view, picture, across, down);
    view->SetScrollPosition(TPoint{x, y});
  }
  // The position is read back from the bars or the view, not taken from x and y, so drawing uses
  // what they hold.
  const TPoint at = ScrolledTo(view, across, down);
  CopyZoomedBlock(view, picture, at.X, at.Y);
}

double RequestedZoom(TZoomAction action, double zoom, double fit) {
  switch (action) {
    case zaIn:
      return ZoomInStep(zoom);
    case zaOut:
      return ZoomOutStep(zoom, fit);
    case zaFit:
      return fit;
    case zaActualSize:
      return 1.0;
  }
  // Any other action leaves the zoom as it is.
  return zoom;
}

double FitZoomOf(TPaintBox* view, const TBitmap& picture) {
  return FitZoom(picture.Width(), picture.Height(), view->Width(), view->Height());
}

void ZoomViewTo(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down,
                double zoom, TPoint anchor) {
  // The point is read at the old zoom and placement, before centring is switched on and changes
  // the placement.
  const PicturePoint under = PictureAt(view, picture, across, down, anchor);
  view->SetCentresPicture(true);
  // The corner puts `under` back at `anchor` at the new zoom. Under.X 50, anchor.X 100, zoom 2
  // gives corner 0.
  ShowZoomed(view, picture, across, down, zoom,
             {under.X - anchor.X / zoom, under.Y - anchor.Y / zoom});
}

void ZoomScrolledView(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                      TScrollBar* down) {
  // The fit zoom is computed anew from the view's current size on each request.
  const double zoom = RequestedZoom(view->ZoomAction(), view->Zoom(), FitZoomOf(view, picture));
  ZoomViewTo(view, picture, across, down, zoom, view->ZoomAnchor());
}
