#pragma once
// Where a window with a designed position and client size goes on a screen. Used inside
// platform/ui only.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct WindowPlacement {
  QPoint FramePosition;  // the top-left corner of the window's frame
  QSize ClientSize;      // the client area, its controls laid out for that size
  bool operator==(const WindowPlacement&) const = default;
};

// A window whose frame (the `frame` margins around the `client` area) lies wholly inside
// `available` keeps its `designed` position and size. One that would lie partly off it is
// moved onto it; where the available area is narrower or lower than the window, the client
// area shrinks to the room there is, though not below `minimum`, and the frame lies at the
// available area's edge.
WindowPlacement FitWindow(QPoint designed, QSize client, QSize minimum, QMargins frame,
                          QRect available);
