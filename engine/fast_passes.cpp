// Placeholder until the vectorised passes land: the reference passes.

#include "engine/fast_passes.h"

#include "engine/reference_passes.h"

void FastExpand2xPasses(const ExpansionPlanes& planes) {
  ReferenceExpand2xPasses(planes);
}

void FastExpand3xPasses(const ExpansionPlanes& planes) {
  ReferenceExpand3xPasses(planes);
}
