#pragma once
// The four enlargement entry points, so that each behaviour is checked on the public routines
// (through the fast passes) and on the straightforward ones alike.

#include <string>
#include <vector>

#include "engine/expansion_unit.h"
#include "engine/reference_passes.h"

struct ExpansionRoutine {
  const char* name;
  void (*expand)(TBitmap& destination, const TBitmap& source);
  unsigned factor;
};

inline const std::vector<ExpansionRoutine>& AllExpansionRoutines() {
  static const std::vector<ExpansionRoutine> routines = {
      {"Expand2x", Expand2x, 2},
      {"ReferenceExpand2x", ReferenceExpand2x, 2},
      {"Expand3x", Expand3x, 3},
      {"ReferenceExpand3x", ReferenceExpand3x, 3},
  };
  return routines;
}
