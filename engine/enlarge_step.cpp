#include "engine/enlarge_step.h"

#include <cstddef>

#include "engine/expansion_unit.h"
#include "engine/fast_row_kernels.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/core/checked_size.h"

void SizeEnlargement(TBitmap& result, const TBitmap& source, int factor) {
  const int width = CheckedScaledSide(source.Width(), factor);
  const int height = CheckedScaledSide(source.Height(), factor);
  // The whole result against the pixel budget, beside its source, before any of it exists.
  CheckEnlargementBudget(source.Width(), source.Height(), factor);
  result.SetPixelFormat(pf32bit);
  // Every word is written by the timed pass: resident beforehand, the pass pays no faults.
  result.SetPages(PixelPages::AtOnce);
  result.SetSize(width, height);
}

void ExpandBy(int factor, TBitmap& result, const TBitmap& source) {
  if (factor == 2)
    Expand2x(result, source);
  else
    Expand3x(result, source);
}

void ExpandBandBy(int factor, const ExpansionBand& band) {
  if (factor == 2)
    ExpandBand2x(band);
  else
    ExpandBand3x(band);
}

unsigned EnlargementThreads(const TBitmap& result) {
  const std::size_t bytes = static_cast<std::size_t>(result.Width()) *
                            static_cast<std::size_t>(result.Height()) * sizeof(PixelWord);
  return PublicPassOptions(bytes).threads;
}
