#pragma once
// The row access that both enlargements begin with: destination rows 0 and 1, then source
// rows 0 and 1, then the checks on sizes and formats, before any pixel is touched.

#include "engine/pixel_plane.h"
#include "platform/bitmap/bitmap.h"

ExpansionPlanes AccessPlanes(TBitmap& destination, const TBitmap& source, unsigned factor);

// EInvalidArgument unless the destination is `factor` times the source's width and height.
void CheckEnlargementSize(unsigned factor, long long source_width, long long source_height,
                          long long destination_width, long long destination_height);
