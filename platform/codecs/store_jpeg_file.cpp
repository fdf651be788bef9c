// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/replacing_file.h"
#include "platform/core/exception.h"

namespace {

constexpr std::size_t kBufferBytes = 1 << 18;
constexpr JDIMENSION kRowsPerReport = 64;

// libjpeg reports a fatal error through error_exit, and a full buffer through
// empty_output_buffer; neither may throw through its C frames, so both jump back to
// StoreJpegFile, which throws from there.
struct Compression {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf jump;
  ReplacingFile* file = nullptr;
  std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferBytes);
  std::exception_ptr write_error;
  int message_code = 0;
  const WorkProgress* progress = nullptr;
};

Compression& CompressionOf(j_compress_ptr info) {
  return *static_cast<Compression*>(info->client_data);
}

[[noreturn]] void JumpOnError(j_common_ptr info) {
  Compression& compression = *static_cast<Compression*>(info->client_data);
  compression.message_code = info->err->msg_code;
  std::longjmp(compression.jump, 1);
}

void StartBuffer(j_compress_ptr info) {
  Compression& compression = CompressionOf(info);
  info->dest->next_output_byte = compression.buffer.data();
  info->dest->free_in_buffer = compression.buffer.size();
}

bool WriteBytes(Compression& compression, std::size_t count) noexcept {
  try {
    compression.file->Write(compression.buffer.data(), count);
    return true;
  } catch (...) {
    compression.write_error = std::current_exception();
    return false;
  }
}

boolean EmptyBuffer(j_compress_ptr info) {
  Compression& compression = CompressionOf(info);
  if (!WriteBytes(compression, compression.buffer.size()))
    std::longjmp(compression.jump, 1);
  StartBuffer(info);
  return TRUE;
}

void EndBuffer(j_compress_ptr info) {
  Compression& compression = CompressionOf(info);
  if (!WriteBytes(compression, compression.buffer.size() - info->dest->free_in_buffer))
    std::longjmp(compression.jump, 1);
}

// The steps libjpeg may jump out of: nothing here has a destructor.
bool Compress(Compression& compression, const TBitmap& bitmap, int quality) {
  jpeg_compress_struct& info = compression.info;
  if (setjmp(compression.jump) != 0)
    return false;
  jpeg_create_compress(&info);
  info.dest = &compression.destination;
  info.image_width = static_cast<JDIMENSION>(bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(bitmap.Height());
  // The pixel words as they lie in memory: blue, green, red and an unused byte.
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = reinterpret_cast<JSAMPROW>(
        const_cast<std::uint32_t*>(bitmap.ScanLine(static_cast<int>(info.next_scanline))));
    jpeg_write_scanlines(&info, &row, 1);
    if (info.next_scanline % kRowsPerReport == 0)
      ReportProgress(*compression.progress,
                     static_cast<double>(info.next_scanline) / info.image_height);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

void StoreJpegFile(const TBitmap& bitmap, const std::string& path, int quality,
                   const WorkProgress& progress) {
  CheckStorableAs(PictureFileKind::Jpeg, bitmap.Width(), bitmap.Height());
  ReplacingFile file(path);
  Compression compression;
  compression.file = &file;
  compression.progress = &progress;
  compression.info.client_data = &compression;
  compression.info.err = jpeg_std_error(&compression.errors);
  compression.errors.error_exit = JumpOnError;
  compression.destination.init_destination = StartBuffer;
  compression.destination.empty_output_buffer = EmptyBuffer;
  compression.destination.term_destination = EndBuffer;
  const bool compressed = Compress(compression, bitmap, quality);
  jpeg_destroy_compress(&compression.info);
  if (compression.write_error)
    std::rethrow_exception(compression.write_error);
  if (!compressed)
    throw EJPEG("JPEG error #" + std::to_string(compression.message_code));
  file.Commit();
  ReportProgress(progress, 1.0);
}
