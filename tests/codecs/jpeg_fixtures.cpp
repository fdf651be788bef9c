#include "jpeg_fixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::vector<std::uint8_t> MakeJpeg(const JpegSpec& spec) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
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
  if (spec.kind == JpegKind::Ycck)
    jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, spec.quality, TRUE);
  if (spec.progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const int components = info.input_components;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(spec.width * components));
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < spec.width; ++x) {
      for (int c = 0; c < components; ++c) {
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
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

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
  Picture picture;
  std::vector<JSAMPLE> row(info.output_width * static_cast<unsigned>(info.output_components));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    std::vector<std::uint32_t> words;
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
      words.push_back((r << 16) | (g << 8) | b);
    }
    picture.push_back(std::move(words));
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
