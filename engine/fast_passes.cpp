// The fast passes: whole destination rows at a time, from the row kernels of the chosen
// instruction set. The result equals the straightforward passes' for every destination of the
// contracted size; rows and columns that the straightforward passes copy (the top row, the
// left-hand column, the last rows and columns) are written here directly with the words they
// end up with.
//
// One driver runs every pass, over a band of source rows; the whole picture is the band of all
// its rows. It writes each row pair's destination rows, and the lone rows of placed pixels
// above and below them, along one of two routes: rows written where they lie (by plain stores,
// or by kernels that stream), or rows sent on through streaming buffers chunk by chunk. Where
// they lie is the destination itself or, for narrow pictures whose rows follow one another in
// memory, a buffer in the first-level cache that takes a run of pairs' rows and is streamed on
// as one run of words. Small pictures, which stay in the caches, are written in place with
// plain stores; wide rows are streamed by the kernels themselves where the set has such
// kernels, else chunk by chunk.

#include "engine/fast_passes.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "engine/expansion_bands.h"
#include "engine/fast_channel_blends.h"
#include "engine/fast_row_kernels.h"
#include "engine/fast_streamed_row.h"
#include "engine/fpu_mode.h"
#include "engine/kernel_sets.h"
#include "engine/pass_threads.h"
#include "platform/core/exception.h"

namespace {

using Word = std::uint32_t;

// Cells per call of a buffering kernel in a wide row: a chunk's words stay in the first-level
// cache until they are streamed on.
constexpr std::size_t kChunkCells = 512;
static_assert(3 * kChunkCells + 3 <= StreamedRow::kChunkWords);

// The words of a destination row that are not its cells' words: three-fold rows begin with a
// copy of their first cell's first word (the left-hand column); every row ends with its
// right-hand edge word twice.
template <std::size_t kRows>
struct RowEdges {
  Word first[kRows];
  Word last[kRows];
};

// What the two factors differ in. kLeadWords: the words before a row's first cell, and the
// destination rows above the first pair's rows (the three-fold top row and left-hand column).
struct TwoFold {
  static constexpr std::size_t kFactor = 2;
  static constexpr std::size_t kLeadWords = 0;
  using PairKernel = CellRows2xKernel;

  // The set's kernels for a pair's rows (into a buffer, streamed) and for a placed row.
  static constexpr PairKernel FastRowKernels::*kBuffering = &FastRowKernels::cell_rows_2x;
  static constexpr PairKernel FastRowKernels::*kStreaming = &FastRowKernels::streamed_cell_rows_2x;
  static constexpr PlainCellsKernel FastRowKernels::*kPlaced = &FastRowKernels::plain_cells_2x;
  static void PairCells(PairKernel kernel, Word* const (&rows)[2], const Word* s, const Word* t,
                        std::size_t count) {
    kernel(rows[0], rows[1], s, t, count);
  }
  // Even row: the last source pixel; odd row: its HalfMix with the one below.
  static RowEdges<2> PairEdges(const Word* s, const Word* t, std::size_t cells) {
    return {{}, {s[cells], FastHalfMixWord(s[cells], t[cells])}};
  }
};

struct ThreeFold {
  static constexpr std::size_t kFactor = 3;
  static constexpr std::size_t kLeadWords = 1;
  using PairKernel = CellRows3xKernel;

  // The set's kernels for a pair's rows (into a buffer, streamed) and for a placed row.
  static constexpr PairKernel FastRowKernels::*kBuffering = &FastRowKernels::cell_rows_3x;
  static constexpr PairKernel FastRowKernels::*kStreaming = &FastRowKernels::streamed_cell_rows_3x;
  static constexpr PlainCellsKernel FastRowKernels::*kPlaced = &FastRowKernels::plain_cells_3x;
  static void PairCells(PairKernel kernel, Word* const (&rows)[3], const Word* s, const Word* t,
                        std::size_t count) {
    kernel(rows[0], rows[1], rows[2], s, t, count);
  }
  // The placed row: the first and the last source pixel; the two rows of blends: the
  // ThirdMix pairs of the first and of the last column.
  static RowEdges<3> PairEdges(const Word* s, const Word* t, std::size_t cells) {
    const ThirdMixPair first = FastThirdMixPair(s[0], t[0]);
    const ThirdMixPair last = FastThirdMixPair(s[cells], t[cells]);
    return {{s[0], first.nearer_first, first.nearer_second},
            {s[cells], last.nearer_first, last.nearer_second}};
  }
};

// Route: rows written where they lie, by whatever stores the kernel uses. `fill(rows, at,
// count)` writes cells at to at + count - 1 at rows[k], which point at the rows' first cells.
struct RowsWhereTheyLie {
  template <class Factor, std::size_t kRows, class Fill>
  void Write(Word* const (&rows)[kRows], const RowEdges<kRows>& edges, std::size_t cells,
             Fill fill) const {
    Word* cell_rows[kRows];
    for (std::size_t k = 0; k < kRows; ++k) {
      if constexpr (Factor::kLeadWords == 1)
        rows[k][0] = edges.first[k];
      cell_rows[k] = rows[k] + Factor::kLeadWords;
    }
    fill(cell_rows, 0, cells);
    for (std::size_t k = 0; k < kRows; ++k) {
      Word* const edge = cell_rows[k] + Factor::kFactor * cells;
      edge[0] = edge[1] = edges.last[k];
    }
  }
};

// Route: rows sent on through streaming buffers, a chunk of cells at a time.
struct RowsInStreamedChunks {
  const FastRowKernels& kernels;

  template <class Factor, std::size_t kRows, class Fill>
  void Write(Word* const (&rows)[kRows], const RowEdges<kRows>& edges, std::size_t cells,
             Fill fill) const {
    Write<Factor>(rows, edges, cells, fill, std::make_index_sequence<kRows>());
  }

 private:
  template <class Factor, std::size_t kRows, class Fill, std::size_t... k>
  void Write(Word* const (&rows)[kRows], const RowEdges<kRows>& edges, std::size_t cells, Fill fill,
             std::index_sequence<k...>) const {
    std::array<StreamedRow, kRows> out{StreamedRow(rows[k], kernels)...};
    if constexpr (Factor::kLeadWords == 1)
      (out[k].Put(edges.first[k]), ...);
    for (std::size_t at = 0; at < cells; at += kChunkCells) {
      const std::size_t count = std::min(kChunkCells, cells - at);
      Word* const space[kRows] = {out[k].Space()...};
      fill(space, at, count);
      (out[k].Advance(Factor::kFactor * count), ...);
    }
    (out[k].Put(edges.last[k]), ...);
    (out[k].Put(edges.last[k]), ...);
    (out[k].Finish(), ...);
  }
};

// The destination rows of the pair of source rows s and t, cells from `kernel`.
template <class Factor, class Route>
void WritePairRows(const Route& route, typename Factor::PairKernel kernel,
                   Word* const (&rows)[Factor::kFactor], const Word* s, const Word* t,
                   std::size_t cells) {
  route.template Write<Factor>(
      rows, Factor::PairEdges(s, t, cells), cells,
      [&](Word* const(&out)[Factor::kFactor], std::size_t at, std::size_t count) {
        Factor::PairCells(kernel, out, s + at, t + at, count);
      });
}

// A row of placed pixels alone (the three-fold top row, the bottom strip): as a pair's first
// row, from source row s.
template <class Factor, class Route>
void WritePlacedRow(const Route& route, const FastRowKernels& kernels, Word* row, const Word* s,
                    std::size_t cells) {
  const PlainCellsKernel kernel = kernels.*Factor::kPlaced;
  Word* const rows[1] = {row};
  route.template Write<Factor>(rows, RowEdges<1>{{s[0]}, {s[cells]}}, cells,
                               [&](Word* const(&out)[1], std::size_t at, std::size_t count) {
                                 kernel(out[0], s + at, count);
                               });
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

// The pair with the i-th lowest address: a plane whose row 1 lies above row 0 in memory (a
// bottom-up picture's row 0 is its highest) is taken from its last pair back. The processors'
// prefetchers follow ascending addresses far better than descending ones; a pass that reads
// its source downwards in memory spends about a fifth more time.
template <class Plane>
std::size_t PairInMemoryOrder(const Plane& plane, std::size_t pairs, std::size_t i) {
  return plane.step <= 0 ? i : pairs - 1 - i;
}

// Below this much destination per thread, waking another thread costs more than it saves.
constexpr std::size_t kBytesPerThread = std::size_t{2} << 20;

std::size_t DestinationBytes(const DestinationPlane& destination) {
  return destination.width * destination.height * sizeof(Word);
}

// One band's pass: the pairs of its source rows, and the lone rows of placed pixels where the
// band begins or ends the picture.
template <class Factor>
class BandPass {
 public:
  static constexpr std::size_t kFactor = Factor::kFactor;

  BandPass(const ExpansionBand& band, const FastRowKernels& kernels, const PassOptions& options)
      : band_(band),
        kernels_(kernels),
        threads_(options.threads),
        in_place_(options.small_in_place && DestinationBytes(band.destination) <= kCachedBytes),
        cells_(band.source.width - 1),
        pairs_(std::min(band.last, band.height - 1) - std::min(band.first, band.height - 1)),
        top_(band.first == 0 ? Factor::kLeadWords : 0) {}

  void Run() const {
    const SourcePlane& source = band_.source;
    if (top_ != 0)
      PlacedRow(top_ - 1, source.Row(0));  // the three-fold top row, a copy of row 1
    if (in_place_)
      PairsRowByRow(RowsWhereTheyLie{}, kernels_.*Factor::kBuffering, 1);
    else if (BuildsPairsInBuffer())
      PairsInBuffer();
    else if (kernels_.*Factor::kStreaming)
      PairsRowByRow(RowsWhereTheyLie{}, kernels_.*Factor::kStreaming, threads_);
    else
      PairsRowByRow(RowsInStreamedChunks{kernels_}, kernels_.*Factor::kBuffering, threads_);
    if (band_.last == band_.height) {  // the bottom strip: the last source row, twice
      const Word* last = source.Row(pairs_);
      PlacedRow(PairRow(pairs_, 0), last);
      PlacedRow(PairRow(pairs_, 1), last);
    }
    if (!in_place_)
      StreamingDone();
  }

 private:
  // The band's destination row k of pair i (source rows i and i + 1 of the band).
  std::size_t PairRow(std::size_t i, std::size_t k) const { return top_ + kFactor * i + k; }

  void PlacedRow(std::size_t row, const Word* s) const {
    Word* const out = band_.destination.Row(row);
    if (in_place_)
      WritePlacedRow<Factor>(RowsWhereTheyLie{}, kernels_, out, s, cells_);
    else
      WritePlacedRow<Factor>(RowsInStreamedChunks{kernels_}, kernels_, out, s, cells_);
  }

  // Each pair's rows where they lie in the destination, pairs in the source's memory order.
  template <class Route>
  void PairsRowByRow(const Route& route, typename Factor::PairKernel kernel,
                     unsigned threads) const {
    const SourcePlane& source = band_.source;
    const DestinationPlane& destination = band_.destination;
    SplitOverThreads(pairs_, threads, [&](std::size_t begin, std::size_t end) noexcept {
      for (std::size_t n = begin; n < end; ++n) {
        const std::size_t i = PairInMemoryOrder(source, pairs_, n);
        Word* rows[kFactor];
        for (std::size_t k = 0; k < kFactor; ++k)
          rows[k] = destination.Row(PairRow(i, k));
        WritePairRows<Factor>(route, kernel, rows, source.Row(i), source.Row(i + 1), cells_);
      }
      StreamingDone();
    });
  }

  // Narrow pictures: the destination's rows one after another in memory, and a row pair's
  // rows small enough for the streaming buffer.
  bool BuildsPairsInBuffer() const {
    const DestinationPlane& destination = band_.destination;
    const auto row_bytes = static_cast<std::ptrdiff_t>(destination.width * sizeof(Word));
    return (destination.step == row_bytes || destination.step == -row_bytes) &&
           kFactor * destination.width <= StreamedRow::kChunkWords;
  }

  // The pairs' destination rows, in the destination's memory order, each pair's rows built
  // side by side in the buffer as they lie in memory and streamed on as one run of words.
  void PairsInBuffer() const {
    const SourcePlane& source = band_.source;
    const DestinationPlane& destination = band_.destination;
    const std::size_t width = destination.width;
    const bool ascending = destination.step <= 0;
    const typename Factor::PairKernel kernel = kernels_.*Factor::kBuffering;
    SplitOverThreads(pairs_, threads_, [&](std::size_t begin, std::size_t end) noexcept {
      if (begin == end)
        return;
      // The lowest address of the run's first pair's rows.
      const std::size_t first = PairInMemoryOrder(destination, pairs_, begin);
      StreamedRow out(destination.Row(PairRow(first, ascending ? 0 : kFactor - 1)), kernels_);
      for (std::size_t n = begin; n < end; ++n) {
        const std::size_t i = PairInMemoryOrder(destination, pairs_, n);
        Word* const base = out.Space();
        Word* rows[kFactor];
        for (std::size_t k = 0; k < kFactor; ++k)
          rows[k] = base + (ascending ? k : kFactor - 1 - k) * width;
        WritePairRows<Factor>(RowsWhereTheyLie{}, kernel, rows, source.Row(i), source.Row(i + 1),
                              cells_);
        out.Advance(kFactor * width);
      }
      out.Finish();
      StreamingDone();
    });
  }

  const ExpansionBand& band_;
  const FastRowKernels& kernels_;
  const unsigned threads_;
  const bool in_place_;
  const std::size_t cells_;  // cells per row: source width - 1
  const std::size_t pairs_;  // pairs of source rows in the band
  const std::size_t top_;    // destination rows before the first pair's (the top row copy)
};

template <class Factor>
void CheckBand(const ExpansionBand& band) {
  const std::size_t factor = Factor::kFactor;
  const auto fail = [](const std::string& what) {
    throw EInvalidArgument("Band of source rows: " + what);
  };
  if (band.height < 2 || band.source.width < 2)
    fail("the picture is less than 2 pixels wide or high");
  if (band.first >= band.last || band.last > band.height)
    fail("rows " + std::to_string(band.first) + " to " + std::to_string(band.last) +
         " are no band of a picture " + std::to_string(band.height) + " rows high");
  const std::size_t source_rows = band.last - band.first + (band.last < band.height ? 1 : 0);
  const DestinationRows rows = BandDestinationRows(factor, band.first, band.last, band.height);
  if (band.source.height != source_rows || band.destination.height != rows.last - rows.first ||
      band.destination.width != factor * band.source.width)
    fail("the source or destination rows do not match the band");
}

PassOptions OptionsFor(const DestinationPlane& destination) {
  return PublicPassOptions(DestinationBytes(destination));
}

ExpansionBand WholePicture(const ExpansionPlanes& planes) {
  return {.source = planes.source,
          .destination = planes.destination,
          .first = 0,
          .last = planes.source.height,
          .height = planes.source.height};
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

DestinationRows BandDestinationRows(unsigned factor, std::size_t first, std::size_t last,
                                    std::size_t height) {
  // Pair r makes rows factor * r + lead to factor * r + lead + factor - 1; the first band also
  // makes the rows above pair 0's, the last one the bottom strip below the last pair's.
  const std::size_t lead = factor == 3 ? 1 : 0;
  return {first == 0 ? 0 : factor * first + lead,
          last == height ? factor * height : factor * last + lead};
}

void FastExpandBand2xWith(const ExpansionBand& band, const FastRowKernels& kernels,
                          const PassOptions& options) {
  BandPass<TwoFold>(band, kernels, options).Run();
}

void FastExpandBand3xWith(const ExpansionBand& band, const FastRowKernels& kernels,
                          const PassOptions& options) {
  BandPass<ThreeFold>(band, kernels, options).Run();
}

void ExpandBand2x(const ExpansionBand& band) {
  CheckBand<TwoFold>(band);
  FastExpandBand2xWith(band, ChosenRowKernels(), OptionsFor(band.destination));
}

void ExpandBand3x(const ExpansionBand& band) {
  CheckBand<ThreeFold>(band);
  FastExpandBand3xWith(band, ChosenRowKernels(), OptionsFor(band.destination));
}

void FastExpand2xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            const PassOptions& options) {
  FastExpandBand2xWith(WholePicture(planes), kernels, options);
}

void FastExpand3xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            const PassOptions& options) {
  FastExpandBand3xWith(WholePicture(planes), kernels, options);
}

void FastExpand2xPasses(const ExpansionPlanes& planes) {
  FastExpand2xPassesWith(planes, ChosenRowKernels(), OptionsFor(planes.destination));
}

void FastExpand3xPasses(const ExpansionPlanes& planes) {
  FastExpand3xPassesWith(planes, ChosenRowKernels(), OptionsFor(planes.destination));
}
