#include "platform/codecs/jpeg_row_writer.h"
#include "platform/codecs/picture_files.h"

namespace {

constexpr int kRowsPerReport = 64;

}  // namespace

void StoreJpegFile(const TBitmap& bitmap, const std::string& path, int quality,
                   const WorkProgress& progress) {
  JpegRowWriter writer(path, bitmap.Width(), bitmap.Height(), quality);
  for (int row = 0; row < bitmap.Height(); ++row) {
    writer.WriteRow(bitmap.ScanLine(row));
    if ((row + 1) % kRowsPerReport == 0)
      ReportProgress(progress, static_cast<double>(row + 1) / bitmap.Height());
  }
  writer.Commit();
  ReportProgress(progress, 1.0);
}
