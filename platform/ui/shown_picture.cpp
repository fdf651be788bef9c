#include "platform/ui/shown_picture.h"

namespace {

// The picture's column or row that view pixel `at` shows where `to_size` view pixels
// show `from_size` picture pixels from `from`; the same rounding as the scaled copy.
int ScaledBack(int at, int to_start, int to_size, int from_start, int from_size) {
  const long long offset = static_cast<long long>(at - to_start) * from_size / to_size;
  return from_start + static_cast<int>(offset);
}

}  // namespace

std::optional<QPoint> ShownPicture::PixelAt(QPoint at) const {
  if (!Covered.contains(at))
    return std::nullopt;
  if (To.isEmpty())
    return at - Origin;
  const QPoint pixel(ScaledBack(at.x(), To.left(), To.width(), From.left(), From.width()),
                     ScaledBack(at.y(), To.top(), To.height(), From.top(), From.height()));
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= Width || pixel.y() >= Height)
    return std::nullopt;
  return pixel;
}
