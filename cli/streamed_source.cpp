/*
 * Holds a streamed enlargement's input either as a row reader or as a whole bitmap; whether
 * reader_ is null decides which, and each query branches on it. The constructor keeps a reader
 * where one opens, ReadWhole turns a reader into the bitmap, and Rows hands out a decoded window
 * over the reader or the whole picture.
 */
#include "cli/streamed_source.h"

#include "engine/enlargeable_source.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/checked_size.h"

StreamedSource::StreamedSource(const ExpandRequest& request, PictureFileKind output_kind) {
  // A result factor of 0 leaves the result out of the limits, since the result is held a band at a
  // time.
  const LoadLimits limits = BatchLoadLimits(request, output_kind, /*result_factor=*/0);
  if (request.input == kStandardStream) {
    // By its first bytes, and read no further than the picture goes.
    reader_ = OpenPictureRowStream("/dev/stdin", limits, picture_);
    // A picture that never set its size (an empty BMP file is 0 × 0) met no header check.
    if (!reader_)
      CheckEnlargeableSource(picture_.Width(), picture_.Height());
    return;
  }
  reader_ = OpenPictureRows(request.input, PictureFileKindOf(request.input), limits);
  // No row reader opens for this form, so the picture is loaded whole instead.
  if (!reader_)
    LoadBatchSource(picture_, request, output_kind, /*result_factor=*/0);
}

int StreamedSource::Width() const {
  return reader_ ? reader_->Width() : picture_.Width();
}

int StreamedSource::Height() const {
  return reader_ ? reader_->Height() : picture_.Height();
}

void StreamedSource::ReadWhole() {
  if (!reader_)
    return;
  ReadAllRows(*reader_, picture_);
  reader_.reset();
}

std::size_t StreamedSource::HeldBytes() const {
  if (reader_)
    return reader_->HeldBytes();
  return CheckedPixelBytes(static_cast<std::size_t>(picture_.Width()),
                           static_cast<std::size_t>(picture_.Height()));
}

std::size_t StreamedSource::RowsBytes(std::size_t rows) const {
  // A whole picture adds nothing, because its rows are read in place.
  return reader_ ? DecodedRowWindow::BytesFor(static_cast<std::size_t>(reader_->Width()), rows) : 0;
}

std::unique_ptr<PictureRowSource> StreamedSource::Rows(std::size_t rows, std::size_t held_beside,
                                                       ExpansionBandBuffer::Order order) {
  if (!reader_)
    return std::make_unique<WholePictureRows>(picture_);
  auto window = std::make_unique<DecodedRowWindow>(*reader_, rows, order);
  // Start receives the total bytes held: the caller's buffers, the reader's own, and the window's
  // rows.
  reader_->Start(CheckedAdd(CheckedAdd(held_beside, HeldBytes()), RowsBytes(rows)));
  return window;
}
