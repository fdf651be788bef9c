/*
 * Compresses a busy pattern or a solid colour with libjpeg into a memory buffer, then copies the
 * result into a byte vector.
 */
#include "tests/support/jpeg_maker.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<std::uint8_t> MakeJpeg(const JpegSpec& spec) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // libjpeg's standard error manager ends the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(spec.width);
  info.image_height = static_cast<JDIMENSION>(spec.height);
  switch (spec.kind) {
    case JpegKind::Colour:
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
      break;
    case JpegKind::Grey:
      info.input_components = 1;
      info.in_color_space = JCS_GRAYSCALE;
      break;
    case JpegKind::Cmyk:
    case JpegKind::Ycck:
      info.input_components = 4;
      info.in_color_space = JCS_CMYK;
      break;
  }
  jpeg_set_defaults(&info);
  // Comes after jpeg_set_defaults, which picks the file's colour space from the input's; CMYK
  // input is then stored as YCCK.
  if (spec.kind == JpegKind::Ycck)
    jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, spec.quality, TRUE);
  // Needs the colour space set first, because the scan script depends on it.
  if (spec.progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const int components = info.input_components;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(spec.width * components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < spec.width; ++x) {
      for (int c = 0; c < components; ++c) {
        // Pattern sample at x 1, y 2, component 0: 7 + 26 + 0 + 2 = 35. When solid is set, it
        // needs one entry per component.
        row[x * components + c] =
            spec.solid.empty()
                ? static_cast<JSAMPLE>((x * 7 + y * 13 + c * 60 + (x * y) % 17) & 0xFF)
                : spec.solid[c];
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The buffer from jpeg_mem_dest was allocated with malloc and outlives the compressor, so it is
  // copied here and then freed.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}
