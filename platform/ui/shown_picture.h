#pragma once
// The picture a view shows: the part of the view that a picture's pixels were last copied
// onto, one to one or enlarged or reduced, and where that picture lies. Used inside
// platform/ui only.

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <optional>

struct ShownPicture {
  int Width = 0;  // the picture's own size
  int Height = 0;
  QPoint Origin;  // where the picture's pixel (0, 0) lies in the view (maybe outside it)
  // For a scaled copy: the view's rectangle `To` shows the picture's rectangle `From`
  // (both empty for a copy one to one, which Origin alone places).
  QRect From;
  QRect To;
  QRegion Covered;  // the view's pixels that show the picture

  // The picture's pixel shown at `at` in the view; none where the view shows no picture.
  std::optional<QPoint> PixelAt(QPoint at) const;
};
