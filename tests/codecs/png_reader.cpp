/*
 * Reads a non-interlaced PNG file with zlib alone into one 0x00RRGGBB word and one alpha byte per
 * pixel, top row first, as a reference that shares nothing with the code under test. It checks the
 * signature, then walks the chunks, keeping the IHDR fields, PLTE, tRNS and every IDAT's data
 * joined in order. It inflates that data in one call into a buffer that must come out exactly
 * full. It then undoes each row's filter against the row above and unpacks the samples to 8 bits.
 * Each problem it detects ends in std::runtime_error naming the path.
 */
#include "png_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/scratch_folder.h"

namespace {

// PNG stores lengths and sizes as big-endian 32-bit integers.
std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

[[noreturn]] void Fail(const std::string& path, const char* why) {
  throw std::runtime_error(path + ": " + why);
}

// Of left a, above b and above-left c, this returns the one nearest a + b − c, with ties going to
// a, then b. For a = 10, b = 20, c = 15: p = 15 and the distances are 5, 5, 0, so c wins.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

PngPicture ReadPng(const std::string& path) {
  const std::vector<std::uint8_t> file = ReadWholeFile(path);
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) {
    Fail(path, "not a PNG");
  }
  PngPicture picture;
  int depth = 0, color_type = 0;
  std::vector<std::uint8_t> compressed, palette, transparency;
  for (std::size_t pos = 8; pos + 12 <= file.size();) {
    const std::uint32_t length = Big32(&file[pos]);
    // A chunk is 4 bytes of length, 4 of type, its data and a 4-byte CRC, hence the 12; the CRC is
    // not checked. Subtracting on the right keeps a huge length from overflowing pos + 12 +
    // length.
    if (length > file.size() - pos - 12)
      Fail(path, "chunk past the end");
    const std::string type(file.begin() + pos + 4, file.begin() + pos + 8);
    const std::uint8_t* data = &file[pos + 8];
    if (type == "IHDR") {
      picture.width = static_cast<int>(Big32(data));
      picture.height = static_cast<int>(Big32(data + 4));
      depth = data[8];
      color_type = data[9];
      if (data[12] != 0)
        Fail(path, "interlaced");
    } else if (type == "PLTE") {
      palette.assign(data, data + length);
    } else if (type == "tRNS") {
      transparency.assign(data, data + length);
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    }
    pos += 12 + length;
  }
  // These are samples per pixel for colour types 0 (grey), 2 (RGB), 3 (palette index), 4 (grey and
  // alpha) and 6 (RGBA).
  const int channels = color_type == 0   ? 1
                       : color_type == 2 ? 3
                       : color_type == 3 ? 1
                       : color_type == 4 ? 2
                                         : 4;
  const std::size_t bits_per_pixel = static_cast<std::size_t>(channels * depth);
  // For 2 RGB pixels at 8 bits, row_bytes is 6 and step is 3. Step is the distance back to the
  // same byte of the pixel on the left, and it is at least 1 when pixels are smaller than a byte.
  const std::size_t row_bytes = (picture.width * bits_per_pixel + 7) / 8;
  const std::size_t step = std::max<std::size_t>(1, bits_per_pixel / 8);
  // Each row is preceded by its filter byte. The inflated size must equal this exactly, so both
  // too much and too little data fail.
  std::vector<std::uint8_t> raw(picture.height * (row_bytes + 1));
  uLongf raw_size = raw.size();
  if (uncompress(raw.data(), &raw_size, compressed.data(), compressed.size()) != Z_OK ||
      raw_size != raw.size()) {
    Fail(path, "bad image data");
  }

  // Previous starts as zeros, which is what the filters see above the first row.
  std::vector<std::uint8_t> previous(row_bytes, 0), row(row_bytes);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* line = &raw[y * (row_bytes + 1)];
    for (std::size_t i = 0; i < row_bytes; ++i) {
      // Bytes left of the first pixel count as 0; a and c come from bytes of this row and the row
      // above that are already unfiltered.
      const int a = i >= step ? row[i - step] : 0, b = previous[i];
      const int c = i >= step ? previous[i - step] : 0;
      const int x = line[1 + i];
      switch (line[0]) {
        case 0:
          row[i] = static_cast<std::uint8_t>(x);
          break;
        case 1:
          row[i] = static_cast<std::uint8_t>(x + a);
          break;
        case 2:
          row[i] = static_cast<std::uint8_t>(x + b);
          break;
        case 3:
          row[i] = static_cast<std::uint8_t>(x + (a + b) / 2);
          break;
        case 4:
          row[i] = static_cast<std::uint8_t>(x + Paeth(a, b, c));
          break;
        default:
          Fail(path, "bad filter");
      }
    }
    // Sample `n` of the row, scaled to 8 bits (the top byte of 16-bit samples).
    auto sample = [&](std::size_t n) -> unsigned {
      if (depth == 16)
        return row[2 * n];
      if (depth == 8)
        return row[n];
      // Samples below 8 bits are packed from the high bit down. At depth 2, sample 1 sits in bits
      // 5–4, shifted by 8 − 2 − 2 = 4.
      const unsigned value =
          (row[n * depth / 8] >> (8 - depth - (n * depth) % 8)) & ((1u << depth) - 1);
      // Palette indices stay raw, while grey levels are stretched to 0–255. At depth 2, a level of
      // 1 becomes 1 × 255 / 3 = 85.
      return color_type == 3 ? value : value * 255 / ((1u << depth) - 1);
    };
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t n = static_cast<std::size_t>(x) * channels;
      unsigned r, g, b, alpha = 255;
      if (color_type == 3) {
        const unsigned index = sample(n);
        if (3 * index + 2 >= palette.size())
          Fail(path, "index past the palette");
        r = palette[3 * index];
        g = palette[3 * index + 1];
        b = palette[3 * index + 2];
        // tRNS may list fewer alphas than the palette has entries, and the entries past its end
        // stay opaque.
        if (index < transparency.size())
          alpha = transparency[index];
      } else if (color_type == 0 || color_type == 4) {
        r = g = b = sample(n);
        if (color_type == 4)
          alpha = sample(n + 1);
      } else {
        r = sample(n);
        g = sample(n + 1);
        b = sample(n + 2);
        if (color_type == 6)
          alpha = sample(n + 3);
      }
      picture.rgb.push_back((r << 16) | (g << 8) | b);
      picture.alpha.push_back(static_cast<std::uint8_t>(alpha));
    }
    // The unfiltered row becomes the b and c source for the next row.
    previous = row;
  }
  return picture;
}
