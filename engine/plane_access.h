#pragma once
// The row access that both enlargements begin with: destination rows 0 and 1, then source
// rows 0 and 1, then the checks on sizes and formats, before any pixel is touched.

#include "engine/pixel_plane.h"
#include "platform/bitmap/bitmap.h"

ExpansionPlanes AccessPlanes(TBitmap& destination, const TBitmap& source, unsigned factor);
