#pragma once
// The source rows that a streamed enlargement takes its bands from. Each reader decodes the
// whole picture today; a reader that decodes rows as they are asked for takes this place
// without a change to the enlargement.

#include <cstddef>
#include <utility>

#include "engine/pixel_plane.h"
#include "platform/bitmap/bitmap.h"

class PictureRowSource {
 public:
  virtual ~PictureRowSource() = default;
  // The whole picture's plane, of which rows [0, end) can be read once this returns.
  virtual SourcePlane RowsUpTo(std::size_t end) = 0;
};

// A picture read whole, every row ready at once.
class WholePictureRows : public PictureRowSource {
 public:
  explicit WholePictureRows(const TBitmap& picture) {
    plane_.width = static_cast<std::size_t>(picture.Width());
    plane_.height = static_cast<std::size_t>(picture.Height());
    if (picture.Height() >= 2) {
      plane_.row0 = reinterpret_cast<const std::byte*>(picture.ScanLine(0));
      plane_.step = plane_.row0 - reinterpret_cast<const std::byte*>(picture.ScanLine(1));
    }
  }
  SourcePlane RowsUpTo(std::size_t) override { return plane_; }

 private:
  SourcePlane plane_;
};
