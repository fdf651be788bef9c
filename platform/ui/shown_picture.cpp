#include "platform/ui/shown_picture.h"

std::optional<QPoint> ShownPicture::PixelAt(QPoint at) const {
  if (!Covered.contains(at))
    return std::nullopt;
  return at - Origin;
}
