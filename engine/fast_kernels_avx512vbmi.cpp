// Row kernels for processors with AVX-512 F, BW and VBMI, whose three-fold kernels place each
// rounded channel with one byte permute; this file alone is built for VBMI and is entered only
// after the processor has been asked.

#include "engine/fast_kernels_avx512.h"
const FastRowKernels& Avx512VbmiRowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = PlainCells2x,
      .plain_cells_3x = PlainCells3x<Placing::kBytePermute>,
      .cell_rows_2x = CellRows2x<CachedStream>,
      .cell_rows_3x = CellRows3x<Placing::kBytePermute>,
      .streamed_cell_rows_2x = CellRows2x<AlignedStream>,
      .streamed_cell_rows_3x = StreamedCellRows3x<Placing::kBytePermute>,
      .stream_words = StreamWordsAvx2,
  };
  return kernels;
}
