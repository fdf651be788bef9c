// The fast passes: whole destination rows at a time, from the row kernels of the best
// instruction set the processor has. The result equals the straightforward passes' for every
// destination of the contracted size; rows and columns that the straightforward passes copy
// (the top row, the left-hand column, the last rows and columns) are written here directly
// with the words they end up with.

#include "engine/fast_passes.h"

#include <cstring>

#include "engine/fast_row_kernels.h"
#include "engine/fast_word_blends.h"

namespace {

using Word = std::uint32_t;

void CopyRow(Word* to, const Word* from, std::size_t words) {
  std::memcpy(to, from, words * sizeof(Word));
}

}  // namespace

bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

const FastRowKernels& ChosenRowKernels() {
  static const FastRowKernels& kernels = ProcessorHasAvx2() ? Avx2RowKernels() : Sse2RowKernels();
  return kernels;
}

void FastExpand2xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels) {
  const SourcePlane& source = planes.source;
  const DestinationPlane& destination = planes.destination;
  const std::size_t width = source.width, height = source.height;
  const std::size_t cells = width - 1, edge = 2 * width - 2;

  for (std::size_t r = 0; r + 1 < height; ++r) {
    const Word* s = source.Row(r);
    const Word* t = source.Row(r + 1);
    Word* even = destination.Row(2 * r);
    Word* odd = destination.Row(2 * r + 1);
    kernels.plain_cells_2x(even, s, cells);
    even[edge] = even[edge + 1] = s[cells];
    kernels.blend_cells_2x(odd, s, t, cells);
    odd[edge] = odd[edge + 1] = FastHalfMixWord(s[cells], t[cells]);
  }
  const Word* last = source.Row(height - 1);
  Word* top = destination.Row(2 * height - 2);
  kernels.plain_cells_2x(top, last, cells);
  top[edge] = top[edge + 1] = last[cells];
  CopyRow(destination.Row(2 * height - 1), top, 2 * width);
}

void FastExpand3xPassesWith(const ExpansionPlanes& planes, const FastRowKernels& kernels) {
  const SourcePlane& source = planes.source;
  const DestinationPlane& destination = planes.destination;
  const std::size_t width = source.width, height = source.height;
  const std::size_t cells = width - 1, edge = 3 * width - 2;

  // A row of placed pixels and the blends between them along the row.
  const auto plain_row = [&](Word* out, const Word* s) {
    out[0] = s[0];
    kernels.plain_cells_3x(out + 1, s, cells);
    out[edge] = out[edge + 1] = s[cells];
  };

  plain_row(destination.Row(1), source.Row(0));
  CopyRow(destination.Row(0), destination.Row(1), 3 * width);
  for (std::size_t r = 0; r + 1 < height; ++r) {
    const Word* s = source.Row(r);
    const Word* t = source.Row(r + 1);
    if (r > 0)
      plain_row(destination.Row(3 * r + 1), s);
    Word* upper = destination.Row(3 * r + 2);
    Word* lower = destination.Row(3 * r + 3);
    kernels.blend_cells_3x(upper + 1, lower + 1, s, t, cells);
    upper[0] = upper[1];
    lower[0] = lower[1];
    upper[edge] = upper[edge + 1] = FastThirdMixWord(s[cells], t[cells]);
    lower[edge] = lower[edge + 1] = FastThirdMixWord(t[cells], s[cells]);
  }
  Word* last = destination.Row(3 * height - 2);
  plain_row(last, source.Row(height - 1));
  CopyRow(destination.Row(3 * height - 1), last, 3 * width);
}

void FastExpand2xPasses(const ExpansionPlanes& planes) {
  FastExpand2xPassesWith(planes, ChosenRowKernels());
}

void FastExpand3xPasses(const ExpansionPlanes& planes) {
  FastExpand3xPassesWith(planes, ChosenRowKernels());
}
