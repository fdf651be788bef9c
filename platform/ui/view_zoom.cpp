/*
 * Zoom arithmetic for a picture view: a fixed ascending table of steps for zooming in and out, the
 * fit zoom, and conversions from view pixels to scroll positions in picture pixels.
 */
#include "platform/ui/view_zoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Round steps, each at most 1.5 times the one before, as image viewers offer them.
constexpr double kSteps[] = {1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12,
                             1.0 / 8,  1.0 / 6,  1.0 / 4,  1.0 / 3,  1.0 / 2,  2.0 / 3,
                             1.0,      1.5,      2.0,      3.0,      4.0,      6.0,
                             8.0,      12.0,     16.0,     24.0,     32.0};
// Zooms that differ by less than this are one and the same.
constexpr double kSameZoom = 1e-9;

}  // namespace

double FitZoom(int picture_width, int picture_height, int view_width, int view_height) {
  if (picture_width <= 0 || picture_height <= 0)
    return 1.0;
  // For example, an 800×600 picture in a 400×400 view gives min(0.5, 0.667) = 0.5.
  const double zoom = std::min(static_cast<double>(view_width) / picture_width,
                               static_cast<double>(view_height) / picture_height);
  return std::clamp(zoom, kSmallestZoom, kLargestZoom);
}

double ZoomInStep(double zoom) {
  for (double step : kSteps) {
    if (step > zoom * (1 + kSameZoom))
      return step;
  }
  return kLargestZoom;
}

double ZoomOutStep(double zoom, double fit) {
  // A fit above 1, where the picture is smaller than the view, stops zooming out at 1:1.
  const double lowest = std::min(fit, 1.0);
  for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) {
    if (*step < zoom * (1 - kSameZoom))
      return std::max(*step, lowest);
  }
  return lowest;
}

int ZoomedSpan(int view_size, double zoom) {
  // The tolerance keeps an exact quotient from rounding up: a 300-pixel view at zoom 3 gives 100,
  // and a 100-pixel view gives ceil(33.3) = 34.
  return std::max(static_cast<int>(std::ceil(view_size / zoom - kSameZoom)), 1);
}

int ZoomedScrollRange(int picture_size, int view_size, double zoom) {
  const int whole = static_cast<int>(std::floor(view_size / zoom + kSameZoom));
  return std::max(picture_size - whole, 0);
}

int AnchoredPosition(int position, int anchor, double old_zoom, double new_zoom) {
  // For example, position 100, anchor 200, zoom going from 1 to 2: picture point 300 stays under
  // the anchor at position 300 − 100 = 200.
  const double under_anchor = position + anchor / old_zoom;
  return static_cast<int>(std::lround(under_anchor - anchor / new_zoom));
}
