#pragma once
// Looking around a picture larger than its view, as in an image viewer: the wheel scrolls
// (vertically; with Shift, or a sideways wheel, horizontally) and a drag with the left
// button pans, the picture following the pointer at any zoom. Both move the view's scroll
// position (its scroll bars' or its own), whose change handler draws the view. Used inside
// platform/ui only.

#include <QPoint>
#include <functional>

class QMouseEvent;
class QWheelEvent;

class ViewPanning {
 public:
  // Pixels that one notch of the wheel (an angle of 15 degrees) scrolls.
  static constexpr int kWheelStep = 40;

  // What a wheel turn or a drag moves: the picture's column and row at the view's corner,
  // in each direction that scrolls.
  struct Target {
    bool Horizontal = false;
    bool Vertical = false;
    std::function<QPoint()> Position;
    std::function<void(QPoint)> MoveTo;  // as a user's move
  };
  // `target` is asked at each wheel turn and drag. `zoom` gives the view pixels per picture
  // pixel: positions are in picture pixels.
  ViewPanning(std::function<Target()> target, std::function<double()> zoom)
      : target_(std::move(target)), zoom_(std::move(zoom)) {}

  // Each returns whether it used the event.
  bool Wheel(const QWheelEvent& event);
  bool Press(const QMouseEvent& event);
  bool Move(const QMouseEvent& event);
  bool Release(const QMouseEvent& event);

 private:
  // Whole pixels for `angle` eighths of a degree, keeping the rest for the next turn.
  int WheelPixels(int angle, int& rest) const;

  std::function<Target()> target_;
  std::function<double()> zoom_;
  bool dragging_ = false;
  QPoint drag_start_;
  QPoint positions_at_start_;
  int horizontal_rest_ = 0;
  int vertical_rest_ = 0;
};
