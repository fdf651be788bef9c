#pragma once
// The straightforward enlargement passes, word by word and channel by channel: the reference
// that the fast passes are proven against.

#include "engine/pixel_plane.h"
#include "platform/bitmap/bitmap.h"

void ReferenceExpand2xPasses(const ExpansionPlanes& planes);
void ReferenceExpand3xPasses(const ExpansionPlanes& planes);

// Row access plus the reference passes: Expand2x / Expand3x computed the straightforward way.
void ReferenceExpand2x(TBitmap& destination, const TBitmap& source);
void ReferenceExpand3x(TBitmap& destination, const TBitmap& source);
