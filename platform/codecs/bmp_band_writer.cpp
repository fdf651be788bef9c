/*
 * Wraps a ReplacingFile for band-by-band writing: the constructor checks the size and writes the
 * header, WriteRows counts rows down as they arrive, and Commit puts the file in place only when
 * the count has reached zero.
 */
#include "platform/codecs/bmp_band_writer.h"

#include <array>

#include "platform/codecs/stored_bmp_header.h"
#include "platform/core/exception.h"

namespace {

// Before the file is created: a picture too large for the format leaves nothing behind.
std::array<std::uint8_t, kStoredBmpHeaderBytes> CheckedHeader(int width, int height) {
  // A negative size never reaches the header, whose fields would take it as a huge unsigned
  // number.
  if (width < 0 || height < 0)
    throw EInvalidArgument("A picture cannot have a negative size");
  return StoredBmpHeader(width, height);
}

}  // namespace

BmpBandWriter::BmpBandWriter(const std::string& path, int width, int height)
    : row_bytes_(4 * static_cast<std::size_t>(width < 0 ? 0 : width)),
      rows_left_(static_cast<std::size_t>(height < 0 ? 0 : height)),
      file_((CheckedHeader(width, height), path)) {
  const auto header = StoredBmpHeader(width, height);
  file_.Write(header.data(), header.size());
}

void BmpBandWriter::WriteRows(const std::uint8_t* bytes, std::size_t rows) {
  // Refused before rows_left_ changes, so a rejected call leaves the count as it was.
  if (rows > rows_left_)
    throw EInvalidArgument("More rows than the BMP file's picture holds");
  rows_left_ -= rows;
  // A picture of zero width takes rows without writing any bytes.
  if (rows > 0 && row_bytes_ > 0)
    file_.Write(bytes, rows * row_bytes_);
}

void BmpBandWriter::Commit() {
  if (rows_left_ != 0)
    throw EInvalidArgument("The BMP file's rows are not all written");
  file_.Commit();
}
