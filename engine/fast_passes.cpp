// The fast passes: whole destination rows at a time, from the row kernels of the chosen
// instruction set. The result equals the straightforward passes' for every destination of the
// contracted size; rows and columns that the straightforward passes copy (the top row, the
// left-hand column, the last rows and columns) are written here directly with the words they
// end up with.
//
// Three ways to the destination. Small pictures, which stay in the caches, are written in place
// with plain stores. Narrow pictures, whose rows lie one after another in memory,
// have each row pair's destination rows built in a buffer in the first-level cache and
// streamed on as one run of words per thread: a line that two rows share is streamed whole,
// and per-row set-up is a few words' worth. Wide rows are written row by row, streamed by the
// kernels themselves where the set has such kernels, else through a buffer chunk by chunk.

#include "engine/fast_passes.h"

#include <algorithm>
#include <initializer_list>

#include "engine/fast_row_kernels.h"
#include "engine/fast_streamed_row.h"
#include "engine/fast_word_blends.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/pass_threads.h"

namespace {

using Word = std::uint32_t;

// Cells per call of a buffering kernel in a wide row: a chunk's words stay in the first-level
// cache until they are streamed on.
constexpr std::size_t kChunkCells = 512;
static_assert(3 * kChunkCells + 3 <= StreamedRow::kChunkWords);

// One destination row through the streaming buffer: `first` words, then `cells` cells of
// `words_per_cell` words each that `fill(out, first_cell, count)` computes, then `last` words.
template <class Fill>
void WriteRow(Word* destination, const FastRowKernels& kernels, std::initializer_list<Word> first,
              std::size_t cells, std::size_t words_per_cell, std::initializer_list<Word> last,
              Fill fill) {
  StreamedRow out(destination, kernels);
  for (Word word : first)
    out.Put(word);
  for (std::size_t at = 0; at < cells; at += kChunkCells) {
    const std::size_t count = std::min(kChunkCells, cells - at);
    fill(out.Space(), at, count);
    out.Advance(words_per_cell * count);
  }
  for (Word word : last)
    out.Put(word);
  out.Finish();
}

// Two-fold row of placed pixels: s[c], HalfMix(s[c], s[c + 1]); the last pixel twice.
void PlainRow2x(Word* destination, const Word* s, std::size_t cells,
                const FastRowKernels& kernels) {
  WriteRow(destination, kernels, {}, cells, 2, {s[cells], s[cells]},
           [&](Word* out, std::size_t at, std::size_t count) {
             kernels.plain_cells_2x(out, s + at, count);
           });
}

// Three-fold row of placed pixels: s[0], then s[c] and the ThirdMix pair of s[c] and s[c + 1]
// for each cell, then the last pixel twice.
void PlainRow3x(Word* destination, const Word* s, std::size_t cells,
                const FastRowKernels& kernels) {
  WriteRow(destination, kernels, {s[0]}, cells, 3, {s[cells], s[cells]},
           [&](Word* out, std::size_t at, std::size_t count) {
             kernels.plain_cells_3x(out, s + at, count);
           });
}

// The two rows of blends between source rows s and t begin with their first blend twice and
// end with the ThirdMix of the last column twice.
struct BlendRowEnds {
  Word upper_first, lower_first, upper_last, lower_last;

  BlendRowEnds(const Word* s, const Word* t, std::size_t cells)
      : BlendRowEnds(FastThirdMixPair(s[0], t[0]), FastThirdMixPair(s[cells], t[cells])) {}

 private:
  BlendRowEnds(ThirdMixPair first, ThirdMixPair last)
      : upper_first(first.nearer_first),
        lower_first(first.nearer_second),
        upper_last(last.nearer_first),
        lower_last(last.nearer_second) {}
};

// Whole destination rows 2r and 2r + 1 of source rows r (s) and r + 1 (t), edge words included,
// whose cells `cell_rows` fills (into a buffer, or streamed).
template <class Cells>
void PairRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t cells,
                Cells cell_rows) {
  cell_rows(even, odd, s, t, cells);
  even[2 * cells] = even[2 * cells + 1] = s[cells];
  odd[2 * cells] = odd[2 * cells + 1] = FastHalfMixWord(s[cells], t[cells]);
}

// Whole destination rows 3r + 1 to 3r + 3 of source rows r (s) and r + 1 (t).
template <class Cells>
void PairRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                std::size_t cells, Cells cell_rows) {
  const BlendRowEnds ends(s, t, cells);
  placed[0] = s[0];
  upper[0] = ends.upper_first;
  lower[0] = ends.lower_first;
  cell_rows(placed + 1, upper + 1, lower + 1, s, t, cells);
  placed[3 * cells + 1] = placed[3 * cells + 2] = s[cells];
  upper[3 * cells + 1] = upper[3 * cells + 2] = ends.upper_last;
  lower[3 * cells + 1] = lower[3 * cells + 2] = ends.lower_last;
}

// A wide row pair's rows through streaming buffers, chunk by chunk.
void ChunkedPairRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t cells,
                       const FastRowKernels& kernels) {
  StreamedRow even_out(even, kernels), odd_out(odd, kernels);
  for (std::size_t at = 0; at < cells; at += kChunkCells) {
    const std::size_t count = std::min(kChunkCells, cells - at);
    kernels.cell_rows_2x(even_out.Space(), odd_out.Space(), s + at, t + at, count);
    even_out.Advance(2 * count);
    odd_out.Advance(2 * count);
  }
  const Word edge = FastHalfMixWord(s[cells], t[cells]);
  even_out.Put(s[cells]);
  even_out.Put(s[cells]);
  odd_out.Put(edge);
  odd_out.Put(edge);
  even_out.Finish();
  odd_out.Finish();
}

void ChunkedPairRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                       std::size_t cells, const FastRowKernels& kernels) {
  const BlendRowEnds ends(s, t, cells);
  StreamedRow placed_out(placed, kernels), upper_out(upper, kernels), lower_out(lower, kernels);
  placed_out.Put(s[0]);
  upper_out.Put(ends.upper_first);
  lower_out.Put(ends.lower_first);
  for (std::size_t at = 0; at < cells; at += kChunkCells) {
    const std::size_t count = std::min(kChunkCells, cells - at);
    kernels.cell_rows_3x(placed_out.Space(), upper_out.Space(), lower_out.Space(), s + at, t + at,
                         count);
    placed_out.Advance(3 * count);
    upper_out.Advance(3 * count);
    lower_out.Advance(3 * count);
  }
  for (int twice = 0; twice < 2; ++twice) {
    placed_out.Put(s[cells]);
    upper_out.Put(ends.upper_last);
    lower_out.Put(ends.lower_last);
  }
  placed_out.Finish();
  upper_out.Finish();
  lower_out.Finish();
}

// Runs per thread: a thread that the system holds up (another program on its core) leaves
// its runs to the others instead of making every thread wait for its equal share.
constexpr std::size_t kRunsPerThread = 8;

// Calls run(begin, end) for runs of the row pairs' indices 0 to pairs - 1: on one thread the
// whole run, on more runs of consecutive indices that the threads take one at a time, in
// order, as each becomes free. Every worker first takes the calling thread's floating-point
// mode (the blends round under it); nothing called here throws, so no exception can leave a
// worker.
template <class Run>
void SplitOverThreads(std::size_t pairs, unsigned threads, Run run) {
  if (threads <= 1 || pairs < 2) {
    run(std::size_t{0}, pairs);
    return;
  }
  const std::size_t runs = std::min(pairs, threads * kRunsPerThread);
  RunOnPassThreads(runs, static_cast<unsigned>(std::min<std::size_t>(threads, pairs)),
                   [&](std::size_t k) noexcept { run(pairs * k / runs, pairs * (k + 1) / runs); });
}

std::size_t PairCount(const SourcePlane& source) {
  return source.height > 0 ? source.height - 1 : 0;
}

// The pair with the i-th lowest address: a plane whose row 1 lies above row 0 in memory (a
// bottom-up picture's row 0 is its highest) is taken from its last pair back. The processors'
// prefetchers follow ascending addresses far better than descending ones; a pass that reads
// its source downwards in memory spends about a fifth more time.
template <class Plane>
std::size_t PairInMemoryOrder(const Plane& plane, std::size_t pairs, std::size_t i) {
  return plane.step <= 0 ? i : pairs - 1 - i;
}

// Narrow pictures: the destination's rows one after another in memory, and a row pair's rows
// small enough for the streaming buffer.
bool BuildsPairsInBuffer(const ExpansionPlanes& planes, unsigned factor) {
  const DestinationPlane& destination = planes.destination;
  const auto row_bytes = static_cast<std::ptrdiff_t>(destination.width * sizeof(Word));
  return (destination.step == row_bytes || destination.step == -row_bytes) &&
         factor * destination.width <= StreamedRow::kChunkWords;
}

// The pairs' destination rows, in the destination's memory order, each pair's `factor` rows
// built side by side in the buffer as they lie in memory and streamed on as one run of words.
// `build(rows, r)` fills rows[k] with destination row factor * r + 1 + k (3x) or 2r + k (2x).
template <class Build>
void BufferedPairs(const ExpansionPlanes& planes, const FastRowKernels& kernels, unsigned factor,
                   std::size_t first_row, unsigned threads, Build build) {
  const DestinationPlane& destination = planes.destination;
  const std::size_t pairs = PairCount(planes.source), width = destination.width;
  const bool ascending = destination.step <= 0;
  SplitOverThreads(pairs, threads, [&](std::size_t begin, std::size_t end) noexcept {
    if (begin == end)
      return;
    // The lowest address of the run's first pair's rows.
    const std::size_t r = PairInMemoryOrder(destination, pairs, begin);
    StreamedRow out(destination.Row(factor * r + first_row + (ascending ? 0 : factor - 1)),
                    kernels);
    for (std::size_t i = begin; i < end; ++i) {
      Word* const base = out.Space();
      Word* rows[3];
      for (unsigned k = 0; k < factor; ++k)
        rows[k] = base + (ascending ? k : factor - 1 - k) * width;
      build(rows, PairInMemoryOrder(destination, pairs, i));
      out.Advance(factor * width);
    }
    out.Finish();
    StreamingDone();
  });
}

// The pairs' destination rows written row by row, pairs in the source's memory order.
template <class Pair>
void DirectPairs(const SourcePlane& source, unsigned threads, Pair pair) {
  const std::size_t pairs = PairCount(source);
  SplitOverThreads(pairs, threads, [&](std::size_t begin, std::size_t end) noexcept {
    for (std::size_t i = begin; i < end; ++i)
      pair(PairInMemoryOrder(source, pairs, i));
    StreamingDone();
  });
}

// Destinations of this size or less stay in the caches: streaming stores would only send them
// away, and the fence that ends streaming costs more than such a picture's arithmetic. Their
// rows are written in place with plain stores.
constexpr std::size_t kCachedBytes = std::size_t{256} << 10;

void CachedPlainRow2x(Word* destination, const Word* s, std::size_t cells,
                      const FastRowKernels& kernels) {
  kernels.plain_cells_2x(destination, s, cells);
  destination[2 * cells] = destination[2 * cells + 1] = s[cells];
}

void CachedPlainRow3x(Word* destination, const Word* s, std::size_t cells,
                      const FastRowKernels& kernels) {
  destination[0] = s[0];
  kernels.plain_cells_3x(destination + 1, s, cells);
  destination[3 * cells + 1] = destination[3 * cells + 2] = s[cells];
}

// Below this much destination per thread, waking another thread costs more than it saves.
constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;

std::size_t DestinationBytes(const ExpansionPlanes& planes) {
  return planes.destination.width * planes.destination.height * sizeof(Word);
}

}  // namespace

PassOptions PublicPassOptions(std::size_t bytes) {
  // As many threads as the passes may use (OMP_NUM_THREADS limits them), but none that would
  // have less than its share to do.
  const std::size_t most = bytes / kBytesPerThread;
  const auto threads = most <= 1 ? 1u
                                 : static_cast<unsigned>(std::min<std::size_t>(
                                       most, static_cast<std::size_t>(PassThreadCount())));
  return {.threads = threads, .small_in_place = true};
}

void FastExpand2xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            const PassOptions& options) {
  const unsigned threads = options.threads;
  const SourcePlane& source = planes.source;
  const DestinationPlane& destination = planes.destination;
  const std::size_t height = source.height, cells = source.width - 1;

  if (options.small_in_place && DestinationBytes(planes) <= kCachedBytes) {
    for (std::size_t r = 0; r + 1 < height; ++r)
      PairRows2x(destination.Row(2 * r), destination.Row(2 * r + 1), source.Row(r),
                 source.Row(r + 1), cells, kernels.cell_rows_2x);
    CachedPlainRow2x(destination.Row(2 * height - 2), source.Row(height - 1), cells, kernels);
    CachedPlainRow2x(destination.Row(2 * height - 1), source.Row(height - 1), cells, kernels);
    return;
  }
  if (BuildsPairsInBuffer(planes, 2)) {
    BufferedPairs(planes, kernels, 2, 0, threads, [&](Word* const* rows, std::size_t r) {
      PairRows2x(rows[0], rows[1], source.Row(r), source.Row(r + 1), cells, kernels.cell_rows_2x);
    });
  } else {
    DirectPairs(source, threads, [&](std::size_t r) {
      Word* const even = destination.Row(2 * r);
      Word* const odd = destination.Row(2 * r + 1);
      const Word *s = source.Row(r), *t = source.Row(r + 1);
      if (kernels.streamed_cell_rows_2x)
        PairRows2x(even, odd, s, t, cells, kernels.streamed_cell_rows_2x);
      else
        ChunkedPairRows2x(even, odd, s, t, cells, kernels);
    });
  }
  const Word* last = source.Row(height - 1);
  PlainRow2x(destination.Row(2 * height - 2), last, cells, kernels);
  PlainRow2x(destination.Row(2 * height - 1), last, cells, kernels);
  StreamingDone();
}

void FastExpand3xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            const PassOptions& options) {
  const unsigned threads = options.threads;
  const SourcePlane& source = planes.source;
  const DestinationPlane& destination = planes.destination;
  const std::size_t height = source.height, cells = source.width - 1;

  if (options.small_in_place && DestinationBytes(planes) <= kCachedBytes) {
    CachedPlainRow3x(destination.Row(0), source.Row(0), cells, kernels);
    for (std::size_t r = 0; r + 1 < height; ++r)
      PairRows3x(destination.Row(3 * r + 1), destination.Row(3 * r + 2), destination.Row(3 * r + 3),
                 source.Row(r), source.Row(r + 1), cells, kernels.cell_rows_3x);
    CachedPlainRow3x(destination.Row(3 * height - 2), source.Row(height - 1), cells, kernels);
    CachedPlainRow3x(destination.Row(3 * height - 1), source.Row(height - 1), cells, kernels);
    return;
  }
  PlainRow3x(destination.Row(0), source.Row(0), cells, kernels);
  if (BuildsPairsInBuffer(planes, 3)) {
    BufferedPairs(planes, kernels, 3, 1, threads, [&](Word* const* rows, std::size_t r) {
      PairRows3x(rows[0], rows[1], rows[2], source.Row(r), source.Row(r + 1), cells,
                 kernels.cell_rows_3x);
    });
  } else {
    DirectPairs(source, threads, [&](std::size_t r) {
      Word* const placed = destination.Row(3 * r + 1);
      Word* const upper = destination.Row(3 * r + 2);
      Word* const lower = destination.Row(3 * r + 3);
      const Word *s = source.Row(r), *t = source.Row(r + 1);
      if (kernels.streamed_cell_rows_3x)
        PairRows3x(placed, upper, lower, s, t, cells, kernels.streamed_cell_rows_3x);
      else
        ChunkedPairRows3x(placed, upper, lower, s, t, cells, kernels);
    });
  }
  const Word* last = source.Row(height - 1);
  PlainRow3x(destination.Row(3 * height - 2), last, cells, kernels);
  PlainRow3x(destination.Row(3 * height - 1), last, cells, kernels);
  StreamingDone();
}

void FastExpand2xPasses(const ExpansionPlanes& planes) {
  FastExpand2xPassesWith(planes, ChosenRowKernels(), PublicPassOptions(DestinationBytes(planes)));
}

void FastExpand3xPasses(const ExpansionPlanes& planes) {
  FastExpand3xPassesWith(planes, ChosenRowKernels(), PublicPassOptions(DestinationBytes(planes)));
}
