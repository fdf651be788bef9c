#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codecs/jpeg_row_writer.h"
#include "platform/codecs/picture_files.h"

namespace {

// About this much of the picture is handed to the writer at once, between progress reports:
// more than a batch of its pieces, so that they are compressed straight from the bitmap.
constexpr std::size_t kStepBytes = std::size_t{32} << 20;

}  // namespace

void StoreJpegFile(const TBitmap& bitmap, const std::string& path, int quality,
                   const WorkProgress& progress) {
  JpegRowWriter writer(path, bitmap.Width(), bitmap.Height(), quality);
  const int step = static_cast<int>(std::clamp<std::size_t>(
      kStepBytes / (4 * static_cast<std::size_t>(std::max(bitmap.Width(), 1))), 16, 1 << 20));
  std::vector<const std::uint32_t*> rows;
  for (int first = 0; first < bitmap.Height(); first += step) {
    const int last = std::min(bitmap.Height(), first + step);
    rows.clear();
    for (int row = first; row < last; ++row)
      rows.push_back(bitmap.ScanLine(row));
    writer.WriteRows(rows.data(), rows.size());
    ReportProgress(progress, static_cast<double>(last) / bitmap.Height());
  }
  writer.Commit();
  ReportProgress(progress, 1.0);
}
