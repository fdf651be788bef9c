#pragma once
// One colour channel of a bit-field pixel, widened to 8 bits by bit replication, so that a
// channel with all its bits set gives 255 whatever its width.

#include <array>
#include <cstdint>

class ChannelMask {
 public:
  // A mask of zero gives a channel that is always 0. Bits are taken from the lowest to the
  // highest set bit of the mask; of a channel wider than 8 bits only the top 8 count. Masks
  // of different channels may overlap: each channel is read on its own.
  explicit ChannelMask(std::uint32_t mask);

  std::uint32_t Widen(std::uint32_t pixel) const {
    return to_8_bits_[((pixel & mask_) >> shift_) >> drop_];
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  int drop_ = 0;  // low bits dropped from a channel wider than 8 bits
  std::array<std::uint8_t, 256> to_8_bits_{};
};

// Pixel word (top byte 0) of a 16- or 32-bit pixel under three channel masks.
class BitFieldPixels {
 public:
  explicit BitFieldPixels(const std::array<std::uint32_t, 3>& red_green_blue)
      : red_(red_green_blue[0]), green_(red_green_blue[1]), blue_(red_green_blue[2]) {}

  std::uint32_t Word(std::uint32_t pixel) const {
    return (red_.Widen(pixel) << 16) | (green_.Widen(pixel) << 8) | blue_.Widen(pixel);
  }

 private:
  ChannelMask red_, green_, blue_;
};
