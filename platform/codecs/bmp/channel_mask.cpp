#include "platform/codecs/bmp/channel_mask.h"

ChannelMask::ChannelMask(std::uint32_t mask) : mask_(mask) {
  if (mask == 0)
    return;  // the table stays all 0
  shift_ = __builtin_ctz(mask);
  const int bits = 32 - __builtin_clz(mask) - shift_;
  drop_ = bits > 8 ? bits - 8 : 0;
  const int kept = bits - drop_;
  for (std::uint32_t value = 0; value < (1u << kept); ++value) {
    // Repeat the value's bits from the top down until 8 bits are filled.
    std::uint32_t widened = 0;
    int filled = 0;
    while (filled < 8) {
      widened = (widened << kept) | value;
      filled += kept;
    }
    to_8_bits_[value] = static_cast<std::uint8_t>(widened >> (filled - 8));
  }
}
