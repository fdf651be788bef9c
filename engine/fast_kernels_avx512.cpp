// Row kernels for processors with AVX-512 F and BW; this file alone is built for them and is
// entered only after the processor has been asked.

#include "engine/fast_kernels_avx512.h"

const FastRowKernels& Avx512RowKernels() {
  static const FastRowKernels kernels{
      .plain_cells_2x = PlainCells2x,
      .plain_cells_3x = PlainCells3x<Placing::kByteShift>,
      .cell_rows_2x = CellRows2x<CachedStream>,
      .cell_rows_3x = CellRows3x<Placing::kByteShift>,
      .streamed_cell_rows_2x = CellRows2x<AlignedStream>,
      .streamed_cell_rows_3x = StreamedCellRows3x<Placing::kByteShift>,
      .stream_words = StreamWordsAvx2,
  };
  return kernels;
}
