#pragma once
// Looking around a picture larger than its view, as in an image viewer: the wheel scrolls
// (vertically; with Shift, or a sideways wheel, horizontally) and a drag with the left
// button pans, the picture following the pointer at any zoom. Both move the positions of the scroll
// bars that scroll the view, as the user's own moves of those bars do, so the bars' change handler
// draws the view. Used inside platform/ui only.

#include <QPoint>
#include <functional>

class QMouseEvent;
class QWheelEvent;
class TScrollBar;

class ViewPanning {
 public:
  // Pixels that one notch of the wheel (an angle of 15 degrees) scrolls.
  static constexpr int kWheelStep = 40;

  struct Bars {
    TScrollBar* Horizontal = nullptr;
    TScrollBar* Vertical = nullptr;
  };
  // `bars` is asked at each wheel turn and drag; a missing bar leaves its direction still.
  // `zoom` gives the view pixels per picture pixel: the bars move in picture pixels.
  ViewPanning(std::function<Bars()> bars, std::function<double()> zoom)
      : bars_(std::move(bars)), zoom_(std::move(zoom)) {}

  // Each returns whether it used the event.
  bool Wheel(const QWheelEvent& event);
  bool Press(const QMouseEvent& event);
  bool Move(const QMouseEvent& event);
  bool Release(const QMouseEvent& event);

 private:
  // Whole pixels for `angle` eighths of a degree, keeping the rest for the next turn.
  int WheelPixels(int angle, int& rest) const;

  std::function<Bars()> bars_;
  std::function<double()> zoom_;
  bool dragging_ = false;
  QPoint drag_start_;
  QPoint positions_at_start_;
  int horizontal_rest_ = 0;
  int vertical_rest_ = 0;
};
