/*
 * Decodes a picture with ImageMagick's convert into a binary PPM in a scratch folder, then parses
 * that PPM into a Picture of 0x00RRGGBB words.
 */
#include "tests/support/image_magick.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

// A binary PPM file's size and its samples, after the header's three numbers and one space.
Picture PictureOfPpm(const std::vector<std::uint8_t>& ppm, const std::string& name) {
  // Starts after the P6 magic; each number skips whitespace, then reads decimal digits.
  std::size_t at = 2;
  const auto number = [&] {
    while (at < ppm.size() && std::isspace(ppm[at]))
      ++at;
    std::size_t value = 0;
    while (at < ppm.size() && ppm[at] >= '0' && ppm[at] <= '9')
      value = value * 10 + (ppm[at++] - '0');
    return value;
  };
  if (ppm.size() < 2 || ppm[0] != 'P' || ppm[1] != '6')
    throw std::runtime_error("ImageMagick gave no PPM file for " + name);
  const std::size_t width = number(), height = number(), maximum = number();
  // Skips the single whitespace byte that ends the header.
  ++at;
  if (maximum != 255 || ppm.size() - at != 3 * width * height)
    throw std::runtime_error("ImageMagick's PPM file for " + name + " is not 8-bit RGB");
  Picture picture(width, height);
  for (std::uint32_t& word : picture.words) {
    word = static_cast<std::uint32_t>(ppm[at] << 16 | ppm[at + 1] << 8 | ppm[at + 2]);
    at += 3;
  }
  return picture;
}

}  // namespace

Picture ImageMagickDecode(const std::string& path) {
  // The folder, and the PPM in it, is removed when this returns, after the PPM's bytes have been
  // read.
  const ScratchFolder folder;
  const std::string ppm = folder.File("decoded.ppm");
  const std::string command =
      "convert '" + path + "' -alpha off -depth 8 'ppm:" + ppm + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("ImageMagick's convert failed on " + path +
                             " (scripts/install-deps.sh test installs it)");
  return PictureOfPpm(ReadWholeFile(ppm), path);
}
