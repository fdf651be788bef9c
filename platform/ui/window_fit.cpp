/*
 * Places a window on a screen's available area: the client first shrinks to the room inside the
 * frame margins, then the frame's corner is clamped into that area.
 */
#include "platform/ui/window_fit.h"

#include <algorithm>

WindowPlacement FitWindow(QPoint designed, QSize client, QSize minimum, QMargins frame,
                          QRect available) {
  const int room_width = available.width() - frame.left() - frame.right();
  const int room_height = available.height() - frame.top() - frame.bottom();
  // The minimum wins over the room, so a frame can still be larger than the available area.
  const QSize shown(std::max(std::min(client.width(), room_width), minimum.width()),
                    std::max(std::min(client.height(), room_height), minimum.height()));
  const int frame_width = shown.width() + frame.left() + frame.right();
  const int frame_height = shown.height() + frame.top() + frame.bottom();
  // A window larger than the room starts at the room's top-left corner.
  const QPoint position(
      std::max(std::min(designed.x(), available.left() + available.width() - frame_width),
               available.left()),
      std::max(std::min(designed.y(), available.top() + available.height() - frame_height),
               available.top()));
  return {position, shown};
}
