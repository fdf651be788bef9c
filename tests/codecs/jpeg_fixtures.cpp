/*
 * Decodes a JPEG with libjpeg straight into a Picture's 32-bit words to serve as reference output.
 * It also rebuilds a JPEG with every quantisation-table segment removed, copying the other header
 * segments and the scan data unchanged.
 */
#include "jpeg_fixtures.h"

#include <cstdio>

#include <jpeglib.h>

Picture LibjpegBgrxDecode(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  Picture picture(info.output_width, info.output_height);
  while (info.output_scanline < info.output_height) {
    // Blue, green, red, filler: on this little-endian machine exactly one pixel word.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(&picture.At(0, info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

std::vector<std::uint8_t> WithoutQuantTables(const std::vector<std::uint8_t>& jpeg) {
  // The first two bytes are taken as the start-of-image marker, so the segment walk begins at
  // offset 2.
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  std::size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const std::uint8_t marker = jpeg[pos + 1];
    if (marker == 0xDA)
      break;  // start of scan: the rest is data
    // The big-endian length counts its own two bytes but not the marker, so the next marker sits
    // at pos + 2 + length; e.g. length 67 at pos 2 moves pos to 71.
    const std::size_t length = (jpeg[pos + 2] << 8) | jpeg[pos + 3];
    if (marker != 0xDB)
      out.insert(out.end(), jpeg.begin() + pos, jpeg.begin() + pos + 2 + length);
    pos += 2 + length;
  }
  // From the start-of-scan marker on, or from wherever the walk stopped, the rest is copied as it
  // is.
  out.insert(out.end(), jpeg.begin() + pos, jpeg.end());
  return out;
}
