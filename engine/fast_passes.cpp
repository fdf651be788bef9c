// The fast passes: whole destination rows at a time, from the row kernels of the best
// instruction set the processor has. The result equals the straightforward passes' for every
// destination of the contracted size; rows and columns that the straightforward passes copy
// (the top row, the left-hand column, the last rows and columns) are written here directly
// with the words they end up with.

#include "engine/fast_passes.h"

#include <omp.h>

#include <algorithm>
#include <initializer_list>

#include "engine/fast_row_kernels.h"
#include "engine/fast_streamed_row.h"
#include "engine/fast_word_blends.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"

namespace {

using Word = std::uint32_t;

// Cells per call of a buffering kernel: a chunk's words stay in the first-level cache until
// they are streamed on.
constexpr std::size_t kChunkCells = 512;
static_assert(3 * kChunkCells + 3 <= StreamedRow::kChunkWords);

// One destination row: `first` words, then `cells` cells of `words_per_cell` words each that
// `fill(out, first_cell, count)` computes, then `last` words.
template <class Fill>
void WriteRow(Word* destination, std::initializer_list<Word> first, std::size_t cells,
              std::size_t words_per_cell, std::initializer_list<Word> last, bool direct,
              Fill fill) {
  if (direct) {
    Word* at = std::copy(first.begin(), first.end(), destination);
    fill(at, 0, cells);
    std::copy(last.begin(), last.end(), at + words_per_cell * cells);
    return;
  }
  StreamedRow out(destination);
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
  WriteRow(destination, {}, cells, 2, {s[cells], s[cells]}, kernels.streams_to_destination,
           [&](Word* out, std::size_t at, std::size_t count) {
             kernels.plain_cells_2x(out, s + at, count);
           });
}

// Two-fold row between source rows s and t; its last two words are the HalfMix of the last
// column.
void BlendRow2x(Word* destination, const Word* s, const Word* t, std::size_t cells,
                const FastRowKernels& kernels) {
  const Word edge = FastHalfMixWord(s[cells], t[cells]);
  WriteRow(destination, {}, cells, 2, {edge, edge}, kernels.streams_to_destination,
           [&](Word* out, std::size_t at, std::size_t count) {
             kernels.blend_cells_2x(out, s + at, t + at, count);
           });
}

// Rows 2r and 2r + 1 of source rows r (s) and r + 1 (t).
void CellRows2x(Word* even, Word* odd, const Word* s, const Word* t, std::size_t cells,
                const FastRowKernels& kernels) {
  if (!kernels.cell_rows_2x) {
    PlainRow2x(even, s, cells, kernels);
    BlendRow2x(odd, s, t, cells, kernels);
    return;
  }
  kernels.cell_rows_2x(even, odd, s, t, cells);
  even[2 * cells] = even[2 * cells + 1] = s[cells];
  odd[2 * cells] = odd[2 * cells + 1] = FastHalfMixWord(s[cells], t[cells]);
}

// Three-fold row of placed pixels: s[0], then s[c] and the ThirdMix pair of s[c] and s[c + 1]
// for each cell, then the last pixel twice.
void PlainRow3x(Word* destination, const Word* s, std::size_t cells,
                const FastRowKernels& kernels) {
  WriteRow(destination, {s[0]}, cells, 3, {s[cells], s[cells]}, kernels.streams_to_destination,
           [&](Word* out, std::size_t at, std::size_t count) {
             kernels.plain_cells_3x(out, s + at, count);
           });
}

// The two rows between source rows s and t; each begins with its first blend twice and ends
// with the ThirdMix of the last column twice.
struct BlendRowEnds {
  Word upper_first, lower_first, upper_last, lower_last;

  BlendRowEnds(const Word* s, const Word* t, std::size_t cells)
      : upper_first(FastThirdMixWord(s[0], t[0])),
        lower_first(FastThirdMixWord(t[0], s[0])),
        upper_last(FastThirdMixWord(s[cells], t[cells])),
        lower_last(FastThirdMixWord(t[cells], s[cells])) {}
};

void BlendRows3x(Word* upper_destination, Word* lower_destination, const Word* s, const Word* t,
                 std::size_t cells, const FastRowKernels& kernels) {
  const BlendRowEnds ends(s, t, cells);
  StreamedRow upper(upper_destination), lower(lower_destination);
  upper.Put(ends.upper_first);
  lower.Put(ends.lower_first);
  for (std::size_t at = 0; at < cells; at += kChunkCells) {
    const std::size_t count = std::min(kChunkCells, cells - at);
    kernels.blend_cells_3x(upper.Space(), lower.Space(), s + at, t + at, count);
    upper.Advance(3 * count);
    lower.Advance(3 * count);
  }
  upper.Put(ends.upper_last);
  upper.Put(ends.upper_last);
  lower.Put(ends.lower_last);
  lower.Put(ends.lower_last);
  upper.Finish();
  lower.Finish();
}

// Rows 3r + 1 to 3r + 3 of source rows r (s) and r + 1 (t).
void CellRows3x(Word* placed, Word* upper, Word* lower, const Word* s, const Word* t,
                std::size_t cells, const FastRowKernels& kernels) {
  if (!kernels.cell_rows_3x) {
    PlainRow3x(placed, s, cells, kernels);
    BlendRows3x(upper, lower, s, t, cells, kernels);
    return;
  }
  const BlendRowEnds ends(s, t, cells);
  placed[0] = s[0];
  upper[0] = ends.upper_first;
  lower[0] = ends.lower_first;
  kernels.cell_rows_3x(placed + 1, upper + 1, lower + 1, s, t, cells);
  placed[3 * cells + 1] = placed[3 * cells + 2] = s[cells];
  upper[3 * cells + 1] = upper[3 * cells + 2] = ends.upper_last;
  lower[3 * cells + 1] = lower[3 * cells + 2] = ends.lower_last;
}

// Calls pair(r) for the source row pairs r, r + 1 in the order their rows lie in memory,
// lowest address first (a bottom-up picture's row 0 is its highest): the processors'
// prefetchers follow ascending addresses far better than descending ones, and a pass that reads
// its source downwards in memory spends about a fifth more time.
//
// On more than one thread, each takes an equal run of consecutive pairs, so that each writes
// one stretch of memory. Every worker first takes the calling thread's floating-point mode (the
// blends round under it); nothing called here throws, so no exception can leave a worker.
template <class Pair>
void ForEachRowPair(const SourcePlane& source, unsigned threads, Pair pair) {
  const std::size_t pairs = source.height > 0 ? source.height - 1 : 0;
  const bool rows_ascend = source.step <= 0;  // row 1 at or above row 0 in memory
  const auto run = [&](std::size_t begin, std::size_t end) noexcept {
    for (std::size_t i = begin; i < end; ++i)
      pair(rows_ascend ? i : pairs - 1 - i);
    StreamingDone();
  };
  if (threads <= 1 || pairs < 2) {
    run(0, pairs);
    return;
  }
  const FloatingPointMode mode = CurrentFloatingPointMode();
#pragma omp parallel num_threads(static_cast <int>(std::min <std::size_t>(threads, pairs)))
  {
    const auto index = static_cast<std::size_t>(omp_get_thread_num());
    const auto count = static_cast<std::size_t>(omp_get_num_threads());
    if (index != 0)
      LoadFloatingPointMode(mode);
    run(pairs * index / count, pairs * (index + 1) / count);
  }
}

// Below this much destination per thread, waking another thread costs more than it saves.
constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;

std::size_t DestinationBytes(const ExpansionPlanes& planes) {
  return planes.destination.width * planes.destination.height * sizeof(Word);
}

}  // namespace

unsigned PassThreadsFor(std::size_t bytes) {
  const std::size_t most = bytes / kBytesPerThread;
  if (most <= 1)
    return 1;
  return static_cast<unsigned>(std::min<std::size_t>(most, omp_get_max_threads()));
}

void FastExpand2xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            unsigned threads) {
  const SourcePlane& source = planes.source;
  const DestinationPlane& destination = planes.destination;
  const std::size_t height = source.height, cells = source.width - 1;

  ForEachRowPair(source, threads, [&](std::size_t r) {
    CellRows2x(destination.Row(2 * r), destination.Row(2 * r + 1), source.Row(r), source.Row(r + 1),
               cells, kernels);
  });
  const Word* last = source.Row(height - 1);
  PlainRow2x(destination.Row(2 * height - 2), last, cells, kernels);
  PlainRow2x(destination.Row(2 * height - 1), last, cells, kernels);
  StreamingDone();
}

void FastExpand3xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            unsigned threads) {
  const SourcePlane& source = planes.source;
  const DestinationPlane& destination = planes.destination;
  const std::size_t height = source.height, cells = source.width - 1;

  PlainRow3x(destination.Row(0), source.Row(0), cells, kernels);
  ForEachRowPair(source, threads, [&](std::size_t r) {
    CellRows3x(destination.Row(3 * r + 1), destination.Row(3 * r + 2), destination.Row(3 * r + 3),
               source.Row(r), source.Row(r + 1), cells, kernels);
  });
  const Word* last = source.Row(height - 1);
  PlainRow3x(destination.Row(3 * height - 2), last, cells, kernels);
  PlainRow3x(destination.Row(3 * height - 1), last, cells, kernels);
  StreamingDone();
}

void FastExpand2xPasses(const ExpansionPlanes& planes) {
  FastExpand2xPassesWith(planes, ChosenRowKernels(), PassThreadsFor(DestinationBytes(planes)));
}

void FastExpand3xPasses(const ExpansionPlanes& planes) {
  FastExpand3xPassesWith(planes, ChosenRowKernels(), PassThreadsFor(DestinationBytes(planes)));
}
