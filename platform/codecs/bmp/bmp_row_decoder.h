#pragma once
// One stored row of uncompressed or bit-field BMP data turned into pixel words, set up once
// per picture.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codecs/bmp/bmp_layout.h"
#include "platform/codecs/bmp/channel_mask.h"

class BmpRowDecoder {
 public:
  // `layout` outlives the decoder.
  explicit BmpRowDecoder(const BmpLayout& layout);
  ~BmpRowDecoder();

  // Decodes the whole pixels among the row's first `bytes` bytes into `out`; the words past
  // them are not written.
  void Decode(std::uint32_t* out, const std::uint8_t* in, std::size_t bytes) const;

 private:
  static constexpr std::size_t kWords16 = 65536;

  const BmpLayout& layout_;
  BitFieldPixels fields_;
  bool bit_fields_ = false;
  std::unique_ptr<std::uint32_t[]> words16_;
};
