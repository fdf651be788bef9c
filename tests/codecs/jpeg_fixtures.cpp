#include "jpeg_fixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

Picture ReferenceJpegDecode(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  const bool four = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  if (four) {
    info.out_color_space = JCS_CMYK;
  } else if (info.out_color_space == JCS_GRAYSCALE) {
    info.quantize_colors = TRUE;
    info.desired_number_of_colors = 236;
  } else {
    info.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&info);
  Picture picture(info.output_width, info.output_height);
  std::vector<JSAMPLE> row(info.output_width * static_cast<unsigned>(info.output_components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    const std::size_t y = info.output_scanline - 1;
    for (unsigned x = 0; x < info.output_width; ++x) {
      unsigned r, g, b;
      if (info.quantize_colors) {
        r = g = b = info.colormap[0][row[x]];
      } else if (four) {
        const JSAMPLE* p = &row[4 * x];
        r = (p[0] * p[3] + 127) / 255;
        g = (p[1] * p[3] + 127) / 255;
        b = (p[2] * p[3] + 127) / 255;
      } else {
        r = row[3 * x];
        g = row[3 * x + 1];
        b = row[3 * x + 2];
      }
      picture.At(x, y) = (r << 16) | (g << 8) | b;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

std::vector<std::uint8_t> WithoutQuantTables(const std::vector<std::uint8_t>& jpeg) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  std::size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const std::uint8_t marker = jpeg[pos + 1];
    if (marker == 0xDA)
      break;  // start of scan: the rest is data
    const std::size_t length = (jpeg[pos + 2] << 8) | jpeg[pos + 3];
    if (marker != 0xDB)
      out.insert(out.end(), jpeg.begin() + pos, jpeg.begin() + pos + 2 + length);
    pos += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + pos, jpeg.end());
  return out;
}
