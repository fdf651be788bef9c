#include "platform/ui/window_fit.h"

#include <algorithm>

WindowPlacement FitWindow(QPoint designed, QSize client, QMargins frame, QRect available,
                          int bar_extent) {
  const int room_width = available.width() - frame.left() - frame.right();
  const int room_height = available.height() - frame.top() - frame.bottom();
  bool scroll_across = client.width() > room_width;
  bool scroll_down = client.height() > room_height;
  // A bar for one direction takes room from the other.
  if (scroll_across && !scroll_down)
    scroll_down = client.height() + bar_extent > room_height;
  if (scroll_down && !scroll_across)
    scroll_across = client.width() + bar_extent > room_width;
  const QSize shown(scroll_across ? room_width : client.width() + (scroll_down ? bar_extent : 0),
                    scroll_down ? room_height : client.height() + (scroll_across ? bar_extent : 0));
  const int frame_width = shown.width() + frame.left() + frame.right();
  const int frame_height = shown.height() + frame.top() + frame.bottom();
  const QPoint position(std::clamp(designed.x(), available.left(),
                                   available.left() + available.width() - frame_width),
                        std::clamp(designed.y(), available.top(),
                                   available.top() + available.height() - frame_height));
  return {position, shown};
}
