#include <algorithm>

#include "platform/codecs/bmp/bmp_pixels.h"

namespace {

// Writes decoded indices into the picture, bottom row first, dropping whatever falls
// outside it.
class RunLengthCanvas {
 public:
  RunLengthCanvas(TBitmap& picture, const BmpLayout& layout)
      : picture_(picture), palette_(layout.palette), width_(layout.width), height_(layout.height) {
    SelectRow();
  }

  bool Done() const { return y_ >= height_; }
  // Pixels left in the row before x passes its end.
  unsigned Room() const { return static_cast<unsigned>(width_ - x_); }

  void Put(unsigned index) {
    if (x_ < width_)
      row_[x_] = palette_[index];
    Advance(1);
  }

  void EndOfLine() {
    x_ = 0;
    ++y_;
    SelectRow();
  }

  // Passes over pixels that fall beyond the row's end, all in one step.
  void Skip(unsigned steps) { Advance(steps); }

  void Move(unsigned right, unsigned up) {
    Advance(right);
    if (up == 0)
      return;
    y_ += static_cast<int>(up);
    SelectRow();
  }

 private:
  // x stops just past the row: pixels beyond it are dropped, never wrapped.
  void Advance(unsigned steps) {
    x_ = static_cast<int>(std::min<long>(static_cast<long>(x_) + steps, width_));
  }

  void SelectRow() {
    if (y_ >= height_)
      y_ = height_;  // also keeps y from growing without bound
    row_ = Done() ? nullptr : picture_.ScanLine(height_ - 1 - y_);
  }

  TBitmap& picture_;
  const std::array<std::uint32_t, 256>& palette_;
  int width_;
  int height_;
  int x_ = 0;
  int y_ = 0;
  std::uint32_t* row_ = nullptr;
};

}  // namespace

void DecodeBmpRunLength(TBitmap& picture, const BmpLayout& layout, const std::uint8_t* data,
                        std::size_t size) {
  const bool four_bits = layout.compression == kBmpRunLength4;
  RunLengthCanvas canvas(picture, layout);
  std::size_t pos = 0;
  while (!canvas.Done() && size - pos >= 2) {
    const unsigned count = data[pos];
    const unsigned code = data[pos + 1];
    pos += 2;
    if (count > 0) {
      // A run: one index, or in 4-bit data two indices taken in turn.
      const unsigned drawn = std::min(count, canvas.Room());
      for (unsigned i = 0; i < drawn; ++i) {
        canvas.Put(four_bits ? (i % 2 == 0 ? code >> 4 : code & 0x0F) : code);
      }
      canvas.Skip(count - drawn);
      continue;
    }
    switch (code) {
      case 0:
        canvas.EndOfLine();
        break;
      case 1:
        return;  // end of the picture
      case 2:
        if (size - pos < 2)
          return;
        canvas.Move(data[pos], data[pos + 1]);
        pos += 2;
        break;
      default: {
        // A literal run of `code` indices, padded to a whole number of 16-bit words.
        const std::size_t bytes = four_bits ? (code + 1) / 2 : code;
        const std::size_t available = std::min(bytes, size - pos);
        const unsigned drawn = std::min(code, canvas.Room());
        for (unsigned i = 0; i < drawn; ++i) {
          const std::size_t byte = four_bits ? i / 2 : i;
          if (byte >= available)
            return;  // the data end inside the run
          const unsigned value = data[pos + byte];
          canvas.Put(four_bits ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        }
        if (available < bytes)
          return;
        canvas.Skip(code - drawn);
        pos += std::min(bytes + bytes % 2, size - pos);
        break;
      }
    }
  }
}
