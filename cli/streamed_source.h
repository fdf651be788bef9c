#pragma once
// The input of a streamed enlargement: its rows decoded as the bands ask for them where the
// input's form allows it (PictureRowReader), else the picture read whole as the whole-picture
// path reads it.

#include <cstddef>
#include <memory>

#include "cli/batch_job.h"
#include "cli/picture_row_source.h"
#include "platform/bitmap/bitmap.h"
#include "platform/codecs/picture_row_reader.h"

class StreamedSource {
 public:
  // Reads request.input's header, or the whole picture where it is not read by rows, with
  // LoadBatchSource's limits for a result held a band at a time, and its errors. The picture's
  // size is checked against the pixel budget as if it were held whole (it bounds the work a
  // file can ask for); what is held is checked by the caller.
  StreamedSource(const ExpandRequest& request, PictureFileKind output_kind);

  int Width() const;
  int Height() const;
  // Reads the rest of the picture whole, for bands in any order or several runs over them.
  void ReadWhole();
  // Bytes of pixels held now: the picture, or what the reader holds itself.
  std::size_t HeldBytes() const;
  // Bytes that Rows(rows) adds to them.
  std::size_t RowsBytes(std::size_t rows) const;
  // The rows for bands of up to `rows` rows with the row after each, top to bottom where
  // they are decoded as they go; `held_beside` bytes of pixels that the caller holds beside
  // them, rows laid in memory in `order`. Once.
  std::unique_ptr<PictureRowSource> Rows(std::size_t rows, std::size_t held_beside,
                                         ExpansionBandBuffer::Order order);

 private:
  std::unique_ptr<PictureRowReader> reader_;  // null once the picture is held whole
  TBitmap picture_;
};
