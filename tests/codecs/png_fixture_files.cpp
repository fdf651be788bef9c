/*
 * Finds the committed PNG fixtures and their reference decodings, and builds small PNG files byte
 * by byte: the signature, then chunks each framed by a big-endian length, a type, the data and a
 * zlib CRC-32. FindChunk walks that same framing to locate a chunk.
 */
#include "png_fixture_files.h"

#include <zlib.h>

#include <cstring>

#include "tests/support/scratch_folder.h"

namespace {

// Most significant byte first, as PNG stores every multi-byte number.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AddChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and data but not the length, so it starts at the type's offset.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, out.size() - start)));
}

}  // namespace

std::string PngFixturePath(const std::string& name) {
  return std::string(PNG_FIXTURES_DIR) + "/" + name + ".png";
}

std::vector<std::uint8_t> PngFixture(const std::string& name) {
  return ReadWholeFile(PngFixturePath(name));
}

Picture ReferencePngDecode(const std::string& name, int width, int height) {
  const std::vector<std::uint8_t> rgb =
      ReadWholeFile(std::string(PNG_FIXTURES_DIR) + "/" + name + ".rgb");
  // The nearest 8-bit value of each 16-bit sample; samples of 8 bits or fewer come exact.
  auto sample = [&](std::size_t at) -> std::uint32_t {
    // Each reference sample is two bytes, high first; adding half the divisor rounds to the
    // nearest, so 0x8080 (32896) gives (32896 * 255 + 32767) / 65535 = 128, and an 8-bit value v
    // stored as v * 257 comes back as v exactly.
    const unsigned value = (rgb.at(at) << 8) | rgb.at(at + 1);
    return (value * 255 + 32767) / 65535;
  };
  Picture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Six bytes a pixel: red, green and blue, two bytes each.
      const std::size_t at = 6 * (std::size_t(y) * width + x);
      picture.At(x, y) = (sample(at) << 16) | (sample(at + 2) << 8) | sample(at + 4);
    }
  }
  return picture;
}

std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height, int depth,
                                  int colour_type, const std::vector<std::uint8_t>& raw,
                                  int interlace) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig32(header, width);
  PutBig32(header, height);
  // Compression and filter method are zero, the only values PNG defines.
  header.insert(header.end(),
                {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour_type), 0, 0,
                 static_cast<std::uint8_t>(interlace)});
  AddChunk(png, "IHDR", header);
  // compress2 writes the zlib stream IDAT needs; size goes in as the buffer's room and comes out
  // as the bytes used.
  uLongf size = compressBound(raw.size());
  std::vector<std::uint8_t> compressed(size);
  compress2(compressed.data(), &size, raw.data(), raw.size(), 9);
  compressed.resize(size);
  AddChunk(png, "IDAT", compressed);
  AddChunk(png, "IEND", {});
  return png;
}

std::size_t FindChunk(const std::vector<std::uint8_t>& png, const char* type) {
  // Starts past the 8-byte signature and needs a whole length and type in range; a chunk is 12
  // bytes plus its data, so a length running past the end stops the walk with the file's size.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    if (std::memcmp(png.data() + at + 4, type, 4) == 0)
      return at;
    const std::uint32_t length =
        (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    at += 12 + std::size_t{length};
  }
  return png.size();
}
