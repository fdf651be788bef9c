#include "app/zoomed_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/view_zoom.h"

namespace {

// Whole picture pixels a view of `view_size` pixels shows at `zoom`: a page's step.
int WholeSpan(int view_size, double zoom) {
  return std::max(static_cast<int>(std::floor(view_size / zoom + 1e-9)), 1);
}

// Takes a bar's change handler away for as long as it lives.
class QuietBar {
 public:
  explicit QuietBar(TScrollBar* bar) : bar_(bar), change_(std::exchange(bar->OnChange, nullptr)) {}
  ~QuietBar() { bar_->OnChange = change_; }
  QuietBar(const QuietBar&) = delete;
  QuietBar& operator=(const QuietBar&) = delete;
  const TNotifyEvent& Change() const { return change_; }

 private:
  TScrollBar* bar_;
  TNotifyEvent change_;
};

}  // namespace

void CopyZoomedBlock(TPaintBox* view, const TBitmap& picture, int x, int y) {
  const double zoom = view->Zoom();
  const int span_w = ZoomedSpan(view->Width(), zoom);
  const int span_h = ZoomedSpan(view->Height(), zoom);
  const int w = static_cast<int>(std::lround(span_w * zoom));
  const int h = static_cast<int>(std::lround(span_h * zoom));
  // Where the rectangle reaches past the picture, the view shows white.
  view->Canvas().CopyRect(Rect(0, 0, w, h), picture, Rect(x, y, x + span_w, y + span_h));
}

void SetZoomedRanges(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                     TScrollBar* down) {
  const double zoom = view->Zoom();
  const int max_x = ZoomedScrollRange(picture.Width(), view->Width(), zoom);
  const int max_y = ZoomedScrollRange(picture.Height(), view->Height(), zoom);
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
  if (across && down) {
    across->SetLargeChange(view->Width());
    down->SetLargeChange(view->Height());
  }
}

void ShowZoomed(TPaintBox* view, const TBitmap& picture, TScrollBar* across, TScrollBar* down,
                double zoom, int x, int y) {
  if (!across || !down) {
    view->SetZoom(zoom);
    SetZoomedRanges(view, picture, across, down);
    view->SetScrollPosition(TPoint{x, y});
    const TPoint at = view->ScrollPosition();
    CopyZoomedBlock(view, picture, at.X, at.Y);
    return;
  }
  TNotifyEvent draw;
  {
    // The bars are set quietly and the view drawn once, at its new zoom and place.
    const QuietBar quiet_across(across);
    const QuietBar quiet_down(down);
    view->SetZoom(zoom);
    SetZoomedRanges(view, picture, across, down);
    across->SetPosition(x);
    down->SetPosition(y);
    draw = quiet_across.Change();
  }
  if (draw)
    draw(across);
}

void ZoomScrolledView(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                      TScrollBar* down) {
  const double old_zoom = view->Zoom();
  const double fit = FitZoom(picture.Width(), picture.Height(), view->Width(), view->Height());
  double zoom = old_zoom;
  switch (view->ZoomAction()) {
    case zaIn:
      zoom = ZoomInStep(old_zoom);
      break;
    case zaOut:
      zoom = ZoomOutStep(old_zoom, fit);
      break;
    case zaFit:
      zoom = fit;
      break;
    case zaActualSize:
      zoom = 1.0;
      break;
  }
  const TPoint at =
      across && down ? TPoint{across->Position(), down->Position()} : view->ScrollPosition();
  const TPoint anchor = view->ZoomAnchor();
  ShowZoomed(view, picture, across, down, zoom, AnchoredPosition(at.X, anchor.X, old_zoom, zoom),
             AnchoredPosition(at.Y, anchor.Y, old_zoom, zoom));
}
