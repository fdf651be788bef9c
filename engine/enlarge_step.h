#pragma once
// One enlargement as both programs run it: the result sized to factor × the source once it
// is known to fit, then the engine call alone between the stopwatch's marks. The window
// clears its result view between the two steps.

#include "engine/expansion_bands.h"
#include "engine/pass_threads.h"
#include "platform/bitmap/bitmap.h"

// Sizes `result` to `factor` × `source` (factor 2 or 3) with 32 bits per pixel, in one step,
// so that a change of factor allocates at most once; memory it already holds is reused.
// Throws EOutOfMemory before anything changes when a side leaves int's range or the
// enlargement does not fit the pixel budget beside its source.
void SizeEnlargement(TBitmap& result, const TBitmap& source, int factor);

// Expand2x (factor 2) or Expand3x (else) of `source` into `result`.
void ExpandBy(int factor, TBitmap& result, const TBitmap& source);
// ExpandBand2x (factor 2) or ExpandBand3x (else) of one band.
void ExpandBandBy(int factor, const ExpansionBand& band);

// The threads an enlargement into `result` runs on.
unsigned EnlargementThreads(const TBitmap& result);

// ExpandBy between stopwatch.Start() and stopwatch.Stop(), `result` sized by
// SizeEnlargement. The pass threads are woken before Start and sleep again after Stop: the
// time shown is the enlargement's own, the first of a process as much as a repeat.
template <class Stopwatch>
void ExpandTimed(int factor, TBitmap& result, const TBitmap& source, Stopwatch& stopwatch) {
  const PassThreadsReady ready(EnlargementThreads(result));
  stopwatch.Start();
  ExpandBy(factor, result, source);
  stopwatch.Stop();
}

// The same for one band of a picture (ExpandBandBy), on the
// `threads` threads its passes use.
template <class Stopwatch>
void ExpandTimed(int factor, const ExpansionBand& band, unsigned threads, Stopwatch& stopwatch) {
  const PassThreadsReady ready(threads);
  stopwatch.Start();
  ExpandBandBy(factor, band);
  stopwatch.Stop();
}
