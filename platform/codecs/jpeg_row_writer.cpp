/*
 * Writes a baseline JPEG file row by row through one libjpeg compression that lives as long as the
 * writer. Compressed bytes gather in a 256 KiB buffer that goes to the ReplacingFile whenever
 * libjpeg fills it, and its used rest when compression ends. Each libjpeg call runs inside Run, so
 * that a libjpeg error or a failed write jumps back out of libjpeg's frames and becomes an
 * exception; after the first failure every later Run throws.
 */
#include "platform/codecs/jpeg_row_writer.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"

namespace {

constexpr std::size_t kBufferBytes = 1 << 18;

}  // namespace

// libjpeg reports a fatal error through error_exit, and a full buffer through
// empty_output_buffer; neither may throw through its C frames, so both jump back to Run,
// which throws from there.
struct JpegRowWriter::Compression {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf jump;
  ReplacingFile* file = nullptr;
  // It lives as long as the compression, so libjpeg's output pointers into it stay valid between
  // calls.
  std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferBytes);
  std::exception_ptr write_error;
  int message_code = 0;

  static Compression& Of(j_common_ptr info) {
    return *static_cast<Compression*>(info->client_data);
  }
  static Compression& Of(j_compress_ptr info) {
    return *static_cast<Compression*>(info->client_data);
  }

  [[noreturn]] static void JumpOnError(j_common_ptr info) {
    Compression& compression = Of(info);
    compression.message_code = info->err->msg_code;
    std::longjmp(compression.jump, 1);
  }
  static void StartBuffer(j_compress_ptr info) {
    Compression& compression = Of(info);
    info->dest->next_output_byte = compression.buffer.data();
    info->dest->free_in_buffer = compression.buffer.size();
  }
  // The write's exception is kept instead of thrown, since none may pass through libjpeg; false
  // tells the caller to jump back.
  bool WriteBytes(std::size_t count) noexcept {
    try {
      file->Write(buffer.data(), count);
      return true;
    } catch (...) {
      write_error = std::current_exception();
      return false;
    }
  }
  // libjpeg calls this with the buffer full, so all of it is written before its pointers go back
  // to the start.
  static boolean EmptyBuffer(j_compress_ptr info) {
    Compression& compression = Of(info);
    if (!compression.WriteBytes(compression.buffer.size()))
      std::longjmp(compression.jump, 1);
    StartBuffer(info);
    return TRUE;
  }
  static void EndBuffer(j_compress_ptr info) {
    Compression& compression = Of(info);
    // Only the used part is written: the buffer's size less what libjpeg left free.
    if (!compression.WriteBytes(compression.buffer.size() - info->dest->free_in_buffer))
      std::longjmp(compression.jump, 1);
  }
};

namespace {

// The frame libjpeg may jump back to: nothing here has a destructor.
template <class Step>
bool Jumpable(std::jmp_buf& jump, Step& step) {
  if (setjmp(jump) != 0)
    return false;
  step();
  return true;
}

}  // namespace

template <class Step>
void JpegRowWriter::Run(Step step) {
  if (failed_)
    throw EInvalidArgument("The JPEG file failed before this row");
  if (Jumpable(compression_->jump, step))
    return;
  failed_ = true;
  // A kept write error takes precedence; on that path JumpOnError never set message_code.
  if (compression_->write_error)
    std::rethrow_exception(compression_->write_error);
  throw EJPEG("JPEG error #" + std::to_string(compression_->message_code));
}

JpegRowWriter::JpegRowWriter(const std::string& path, int width, int height, int quality)
    : file_((CheckStorableAs(PictureFileKind::Jpeg, width, height), path)),
      compression_(std::make_unique<Compression>()) {
  Compression& compression = *compression_;
  compression.file = &file_;
  jpeg_compress_struct& info = compression.info;
  info.client_data = &compression;
  info.err = jpeg_std_error(&compression.errors);
  compression.errors.error_exit = Compression::JumpOnError;
  compression.destination.init_destination = Compression::StartBuffer;
  compression.destination.empty_output_buffer = Compression::EmptyBuffer;
  compression.destination.term_destination = Compression::EndBuffer;
  // A throwing constructor runs no destructor, so libjpeg's structure is destroyed here before the
  // error goes on.
  try {
    Run([&info, &compression, width, height, quality] {
      jpeg_create_compress(&info);
      info.dest = &compression.destination;
      info.image_width = static_cast<JDIMENSION>(width);
      info.image_height = static_cast<JDIMENSION>(height);
      // The pixel words as they lie in memory: blue, green, red and an unused byte.
      info.input_components = 4;
      info.in_color_space = JCS_EXT_BGRX;
      jpeg_set_defaults(&info);
      jpeg_set_quality(&info, quality, TRUE);
      jpeg_start_compress(&info, TRUE);
    });
  } catch (...) {
    jpeg_destroy_compress(&info);
    throw;
  }
}

JpegRowWriter::~JpegRowWriter() {
  jpeg_destroy_compress(&compression_->info);
}

void JpegRowWriter::WriteRow(const std::uint32_t* row) {
  jpeg_compress_struct& info = compression_->info;
  // next_scanline counts the rows libjpeg has taken, so a row below the bottom is refused before
  // libjpeg sees it.
  if (info.next_scanline >= info.image_height)
    throw EInvalidArgument("A JPEG row past the picture's bottom");
  // libjpeg's row type has no const; the pixel words are read as JCS_EXT_BGRX samples.
  auto* samples = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(row));
  Run([&info, &samples] { jpeg_write_scanlines(&info, &samples, 1); });
}

void JpegRowWriter::Commit() {
  jpeg_compress_struct& info = compression_->info;
  if (info.next_scanline < info.image_height)
    throw EInvalidArgument("The JPEG file lacks rows");
  // Finishing flushes the buffer through EndBuffer; the target is replaced only after that
  // succeeds, so a failure leaves it as it was.
  Run([&info] { jpeg_finish_compress(&info); });
  file_.Commit();
}
