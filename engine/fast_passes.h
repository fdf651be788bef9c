#pragma once
// The vectorised enlargement passes that Expand2x and Expand3x run; bit-identical to the
// reference passes.

#include "engine/pixel_plane.h"

void FastExpand2xPasses(const ExpansionPlanes& planes);
void FastExpand3xPasses(const ExpansionPlanes& planes);
