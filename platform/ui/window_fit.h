#pragma once
// Where a window with a designed position and client size goes on a screen. Used inside
// platform/ui only.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct WindowPlacement {
  QPoint FramePosition;  // the top-left corner of the window's frame
  QSize ClientSize;      // the client area shown; the designed one scrolls inside it
  bool operator==(const WindowPlacement&) const = default;
};

// A window whose frame (the `frame` margins around the `client` area) lies wholly inside
// `available` keeps its `designed` position and size. One that would lie partly off it is
// moved onto it; where the available area is narrower or lower than the window, the shown
// client area shrinks to fit, room is made for the scroll bars (`bar_extent` wide) that then
// scroll the designed client area, and the frame lies at the available area's edge.
WindowPlacement FitWindow(QPoint designed, QSize client, QMargins frame, QRect available,
                          int bar_extent);
