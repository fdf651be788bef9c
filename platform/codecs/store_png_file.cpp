/*
 * Writes a bitmap to PNG one scan line at a time, top row first, calls Commit after the last row,
 * and reports progress only at 0 and 1.
 */
#include "platform/codecs/picture_files.h"
#include "platform/codecs/png_row_writer.h"

void StorePngFile(const TBitmap& bitmap, const std::string& path, const WorkProgress& progress) {
  ReportProgress(progress, 0.0);
  PngRowWriter writer(path, bitmap.Width(), bitmap.Height());
  for (int row = 0; row < bitmap.Height(); ++row)
    writer.WriteRow(bitmap.ScanLine(row));
  writer.Commit();
  ReportProgress(progress, 1.0);
}
