#pragma once
// Row kernels of the fast passes: each fills the words of `count` consecutive cells of one or
// two destination rows, reading the source words 0 to count of each source row it is given.
// One set per instruction-set level; the passes pick the best that the processor runs.

#include <cstddef>
#include <cstdint>

using PlainCellsKernel = void (*)(std::uint32_t* out, const std::uint32_t* s, std::size_t count);
using CellRows2xKernel = void (*)(std::uint32_t* even, std::uint32_t* odd, const std::uint32_t* s,
                                  const std::uint32_t* t, std::size_t count);
using CellRows3xKernel = void (*)(std::uint32_t* placed, std::uint32_t* upper, std::uint32_t* lower,
                                  const std::uint32_t* s, const std::uint32_t* t,
                                  std::size_t count);
// Copies `count` words (a multiple of kStreamedGroupWords) to `to`, which starts on a 32-byte
// boundary, with non-temporal stores.
using StreamWordsKernel = void (*)(std::uint32_t* to, const std::uint32_t* from, std::size_t count);
inline constexpr std::size_t kStreamedGroupWords = 8;

// Every kernel but the streamed ones writes with plain stores, into a buffer in the first-level
// cache that the passes send on.
struct FastRowKernels {
  // Two-fold. Even row: out[2c] = s[c], out[2c + 1] = HalfMix(s[c], s[c + 1]).
  PlainCellsKernel plain_cells_2x = nullptr;
  // Three-fold. Row of placed pixels: out[3c] = s[c], out[3c + 1] and out[3c + 2] = ThirdMix
  // of s[c] and s[c + 1].
  PlainCellsKernel plain_cells_3x = nullptr;
  // Both two-fold rows of source rows s and t in one pass: the even row as plain_cells_2x
  // writes it, and the odd row, odd[2c] = HalfMix(s[c], t[c]), odd[2c + 1] = four-pixel blend
  // of the cell.
  CellRows2xKernel cell_rows_2x = nullptr;
  // All three three-fold rows: the placed row as plain_cells_3x writes it, then the two rows
  // between source rows s and t, cell-block words 2, 3, 4 into upper and 5, 6, 7 into lower.
  CellRows3xKernel cell_rows_3x = nullptr;
  // Where present: the same, writing the destination rows themselves with streaming stores.
  CellRows2xKernel streamed_cell_rows_2x = nullptr;
  CellRows3xKernel streamed_cell_rows_3x = nullptr;
  // How the buffers of the other kernels are sent on to the destination.
  StreamWordsKernel stream_words = nullptr;
};

// Baseline x86-64 (SSE2): always present.
const FastRowKernels& Sse2RowKernels();
// AVX2, AVX-512 F and BW, and those with VBMI: call each only where the processor has it.
// The AVX-512 sets send their buffers on as the AVX2 set does.
void StreamWordsAvx2(std::uint32_t* to, const std::uint32_t* from, std::size_t count);
const FastRowKernels& Avx2RowKernels();
const FastRowKernels& Avx512RowKernels();
const FastRowKernels& Avx512VbmiRowKernels();

struct ExpansionPlanes;
struct ExpansionBand;
// How a pass runs: on `threads` threads (1: the calling thread alone), and whether a picture
// small enough to stay in the caches is written in place with plain stores (else it goes the
// way of large pictures, whatever its size).
struct PassOptions {
  unsigned threads = 1;
  bool small_in_place = true;
};
// The fast passes with a given set of kernels.
void FastExpand2xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            const PassOptions& options);
void FastExpand3xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels,
                            const PassOptions& options);
// The same over a band of source rows (engine/expansion_bands.h), unchecked; the whole-picture
// passes are the band of all rows.
void FastExpandBand2xWith(const ExpansionBand& band, const FastRowKernels& kernels,
                          const PassOptions& options);
void FastExpandBand3xWith(const ExpansionBand& band, const FastRowKernels& kernels,
                          const PassOptions& options);
// Destinations of this size or less stay in the caches: streaming stores would only send them
// away, and the fence that ends streaming costs more than such a picture's arithmetic. Their
// rows are written in place with plain stores.
inline constexpr std::size_t kCachedBytes = std::size_t{256} << 10;
// The options of the public passes for a destination of `bytes` bytes.
PassOptions PublicPassOptions(std::size_t bytes);
