// Uses every part of the library's API the way another program would: a picture of its own
// stored, enlarged from its own buffer (bottom-up) and band by band, read back, and errors.
//   consumer FOLDER: writes FOLDER/source.bmp, x2.bmp, x3.bmp; prints what it checks, and
//   ends with status 1 where a check fails.

#include <bitmap_expansion/bitmap_expansion.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace be = bitmap_expansion;

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const std::string folder = argv[1];
  std::cout << "version " << be::Version() << '\n';

  // 37 × 23 words of a simple generator, top bytes included, held bottom-up.
  const int width = 37, height = 23;
  std::vector<std::uint32_t> held(width * height);
  std::uint32_t state = 12345;
  for (auto& word : held)
    word = state = state * 1664525u + 1013904223u;
  const be::ConstPixels source{held.data() + (height - 1) * width, -width * 4, width, height};
  be::Store(source, folder + "/source.bmp");

  // Two-fold into the caller's buffer, rows padded and bottom-up.
  const int stride_words = 2 * width + 3;
  std::vector<std::uint32_t> doubled(stride_words * 2 * height);
  be::Expand(
      2, source,
      {doubled.data() + (2 * height - 1) * stride_words, -stride_words * 4, 2 * width, 2 * height});
  be::Store(
      {doubled.data() + (2 * height - 1) * stride_words, -stride_words * 4, 2 * width, 2 * height},
      folder + "/x2.bmp");

  // Three-fold in two bands of source rows, into a picture the library made.
  be::Picture tripled = be::Expand(3, source);
  const std::vector<std::uint32_t> whole = tripled.words;
  tripled.words.assign(tripled.words.size(), 0);
  const std::size_t bands[][2] = {{0, 10}, {10, 23}};
  for (const auto& band : bands) {
    const be::RowRange rows = be::DestinationRowsOfBand(3, band[0], band[1], height);
    const std::size_t source_rows = band[1] - band[0] + (band[1] < std::size_t(height) ? 1 : 0);
    be::ExpandBand(3, {source.row0 - band[0] * width, source.stride, width, int(source_rows)},
                   band[0], band[1], height,
                   {tripled.words.data() + rows.first * tripled.width, tripled.width * 4,
                    tripled.width, int(rows.last - rows.first)});
  }
  bool all_as_expected = tripled.words == whole;
  std::cout << "bands as whole: " << (tripled.words == whole ? "yes" : "no") << '\n';
  be::Store(tripled.View(), folder + "/x3.bmp");

  const be::Picture loaded = be::Load(folder + "/source.bmp");
  bool same = loaded.width == width && loaded.height == height;
  for (int row = 0; same && row < height; ++row)
    for (int column = 0; column < width; ++column)
      same = same && loaded.words[row * width + column] == source.row0[-row * width + column];
  all_as_expected = all_as_expected && same;
  std::cout << "loaded as stored: " << (same ? "yes" : "no") << '\n';

  // Bytes of red, green, blue and alpha, every other column of a wider buffer, enlarged
  // straight into bytes, against the words' way; a tall picture goes in several bands.
  const int tall_width = 300, tall_height = 700;
  std::vector<std::uint8_t> rgba(tall_height * 2 * tall_width * 4);
  for (auto& byte : rgba)
    byte = static_cast<std::uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
  const be::ChannelBytes channels{rgba.data(), tall_width, tall_height, 4, 2 * tall_width * 4,
                                  8,           1};
  bool channels_as_words = true;
  for (int factor : {2, 3}) {
    std::vector<std::uint8_t> direct(3 * factor * tall_width * factor * tall_height);
    be::ExpandChannels(factor, channels, direct.data());
    std::vector<std::uint8_t> through_words(direct.size());
    be::ChannelsOfPicture(be::Expand(factor, be::PictureOfChannels(channels).View()).View(),
                          through_words.data());
    channels_as_words = channels_as_words && direct == through_words;
  }
  all_as_expected = all_as_expected && channels_as_words;
  std::cout << "channels as words: " << (channels_as_words ? "yes" : "no") << '\n';

  const auto error_of = [](auto&& call) {
    try {
      call();
      return std::string("no error");
    } catch (const be::Error& error) {
      return std::string(error.what());
    }
  };
  std::cout << error_of([&] { be::Expand(2, {held.data(), width * 4, 5, 1}); }) << '\n';
  std::cout << error_of([&] { be::Expand(4, source); }) << '\n';
  std::cout << error_of([&] { be::Expand(2, source, tripled.View()); }) << '\n';
  std::cout << error_of([&] { be::Load(folder + "/picture.gif"); }) << '\n';
  return all_as_expected ? 0 : 1;
}
