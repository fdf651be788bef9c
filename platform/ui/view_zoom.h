#pragma once
// The zoom of a view over a picture, as view pixels per picture pixel, and what follows
// from it for the scroll bars, whose positions stay in picture pixels.

// The steps that zooming in and out go through; Fit lies wherever the picture puts it.
inline constexpr double kSmallestZoom = 1.0 / 64;
inline constexpr double kLargestZoom = 32.0;

// The zoom at which all of a `picture_width` × `picture_height` picture fits the view,
// enlarged or reduced, within the steps' ends.
double FitZoom(int picture_width, int picture_height, int view_width, int view_height);
// The next step above `zoom`, and the next one below it but not below `fit` (a picture
// smaller than its view stops at 1:1).
double ZoomInStep(double zoom);
double ZoomOutStep(double zoom, double fit);

// Picture pixels that a view of `view_size` pixels covers at `zoom`, a last partial one
// included.
int ZoomedSpan(int view_size, double zoom);
// The last scroll position that still shows a whole view of the picture; 0 where the
// picture fits.
int ZoomedScrollRange(int picture_size, int view_size, double zoom);
// The scroll position that keeps the picture's point under view pixel `anchor` in place
// when the zoom goes from `old_zoom` to `new_zoom`.
int AnchoredPosition(int position, int anchor, double old_zoom, double new_zoom);
