#include "platform/ui/view_panning.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAnglePerNotch = 120;  // eighths of a degree

}  // namespace

int ViewPanning::WheelPixels(int angle, int& rest) const {
  // Zoomed in, a notch moves fewer picture pixels (never none); zoomed out, more.
  const int step = std::max(static_cast<int>(std::lround(kWheelStep / zoom_())), 1);
  const int total = rest + angle * step;
  rest = total % kAnglePerNotch;
  return total / kAnglePerNotch;
}

bool ViewPanning::Wheel(const QWheelEvent& event) {
  const Target target = target_();
  if (!target.Horizontal && !target.Vertical)
    return false;
  QPoint angle = event.angleDelta();
  // Shift turns an upright wheel sideways, as in most viewers.
  if ((event.modifiers() & Qt::ShiftModifier) && angle.x() == 0)
    angle = QPoint(angle.y(), 0);
  // Turning the wheel away from the user (a positive angle) goes back towards the top or
  // the left edge of the picture.
  const int right = -WheelPixels(angle.x(), horizontal_rest_);
  const int down = -WheelPixels(angle.y(), vertical_rest_);
  const QPoint moved(target.Horizontal ? right : 0, target.Vertical ? down : 0);
  if (!moved.isNull())
    target.MoveTo(target.Position() + moved);
  return true;
}

bool ViewPanning::Press(const QMouseEvent& event) {
  const Target target = target_();
  if (event.button() != Qt::LeftButton || (!target.Horizontal && !target.Vertical))
    return false;
  dragging_ = true;
  drag_start_ = event.position().toPoint();
  positions_at_start_ = target.Position();
  return true;
}

bool ViewPanning::Move(const QMouseEvent& event) {
  if (!dragging_)
    return false;
  // The picture follows the pointer: dragging to the left shows more of its right side.
  const QPointF moved = (event.position() - QPointF(drag_start_)) / zoom_();
  const Target target = target_();
  const QPoint to(positions_at_start_.x() - static_cast<int>(std::lround(moved.x())),
                  positions_at_start_.y() - static_cast<int>(std::lround(moved.y())));
  const QPoint now = target.Position();
  target.MoveTo(QPoint(target.Horizontal ? to.x() : now.x(), target.Vertical ? to.y() : now.y()));
  return true;
}

bool ViewPanning::Release(const QMouseEvent& event) {
  if (!dragging_ || event.button() != Qt::LeftButton)
    return false;
  dragging_ = false;
  return true;
}
