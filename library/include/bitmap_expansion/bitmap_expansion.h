#pragma once
// bitmap expansion as a library: the exact two-fold and three-fold enlargement of the
// programs, on pixels that the caller holds, and the programs' picture files.
//
// Pixels are 32-bit words: blue in bits 0-7, green in 8-15, red in 16-23 (bytes B, G, R, X in
// memory). The top byte enters no computation: copied words keep it, computed ones have 0.
// Every function throws bitmap_expansion::Error, whose what() is the text the batch tool
// bitmap-expand shows for the same fault. The functions may run on many threads at once;
// each enlargement spreads its rows over the processors (OMP_NUM_THREADS limits them).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bitmap_expansion {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message);
  ~Error() override;
};

// The library's version, "MAJOR.MINOR.PATCH".
const char* Version();

// Pixel words in the caller's memory: row r starts `stride` bytes after row r - 1 (negative
// for a picture stored bottom-up); a stride and the first row's address are multiples of 4.
struct ConstPixels {
  const std::uint32_t* row0 = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};
struct Pixels {
  std::uint32_t* row0 = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;

  operator ConstPixels() const { return {row0, stride, width, height}; }
};

// A picture that owns its words, rows top-down with no gap between them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> words;

  ConstPixels View() const;
  Pixels View();
};

// Enlarges `source` (at least 2 × 2 pixels) two-fold or three-fold (`factor` 2 or 3) into
// `destination`, which is factor × its width and height. The two must not overlap.
void Expand(int factor, ConstPixels source, Pixels destination);
// The same into a picture of its own.
Picture Expand(int factor, ConstPixels source);

// For callers that hold only some rows at a time. Source rows [first, last) of a picture
// `height` rows high make destination rows DestinationRowsOfBand(...).first to .last; bands
// that cover the picture in any split write together exactly what Expand writes.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
RowRange DestinationRowsOfBand(int factor, std::size_t first, std::size_t last, std::size_t height);
// `source` holds rows first to last - 1 of the picture and, where last < height, row last too;
// `destination` is the band's destination rows (row 0 is DestinationRowsOfBand's first), as
// wide as the enlarged picture.
void ExpandBand(int factor, ConstPixels source, std::size_t first, std::size_t last,
                std::size_t height, Pixels destination);

// Reads a .bmp, .jpg (.jpeg, .jpe), .png or .webp file, by its name's extension in any case
// of letters, as the programs read it (transparency composited over white).
Picture Load(const std::string& path);
// Writes the picture in the form its name says (.bmp for a name without extension; .png,
// .jpg, .jpeg, .jpe, .webp), replacing an earlier file only once the new one is complete.
// `quality` (1 to 100) sets a JPEG's quality (90 without it) and makes a WebP lossy.
void Store(ConstPixels picture, const std::string& path, std::optional<int> quality = {});
// The batch tool's `bitmap-expand --factor FACTOR [--quality Q] INPUT OUTPUT`: returns the
// line it prints, the enlargement's own time in microseconds.
std::string ExpandFile(const std::string& input, const std::string& output, int factor = 2,
                       std::optional<int> quality = {});

// Pictures held as bytes of red, green, blue and (for 4 channels) alpha, each `step` bytes
// from the one before along its axis (any sign), as a NumPy array's strides give them.
struct ChannelBytes {
  const std::uint8_t* data = nullptr;  // red of the top-left pixel
  int width = 0;
  int height = 0;
  int channels = 3;  // 3 or 4
  std::ptrdiff_t row_step = 0;
  std::ptrdiff_t column_step = 0;
  std::ptrdiff_t channel_step = 1;
};
// The picture as pixel words; alpha composited over white as a loaded file's is.
Picture PictureOfChannels(const ChannelBytes& channels);
// The picture's red, green and blue, row after row with no gap: 3 × width × height bytes.
void ChannelsOfPicture(ConstPixels picture, std::uint8_t* red_green_blue);
// Enlarges `source` straight into `red_green_blue`, 3 × factor × width bytes a row, factor ×
// height rows, no gap: the bytes ChannelsOfPicture gives of Expand(factor,
// PictureOfChannels(source)), made band by band, without the enlargement's words in memory.
void ExpandChannels(int factor, const ChannelBytes& source, std::uint8_t* red_green_blue);

}  // namespace bitmap_expansion
