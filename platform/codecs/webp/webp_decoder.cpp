#include "platform/codecs/webp/webp_decoder.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/codecs/files/byte_stream.h"

#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/files/file_bytes.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/over_white.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"

namespace {

constexpr int kLosslessFormat = 2;  // WebPBitstreamFeatures::format

// What the status means, and libwebp's name for it.
std::string StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return "no error (VP8_STATUS_OK)";
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory (VP8_STATUS_OUT_OF_MEMORY)";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter (VP8_STATUS_INVALID_PARAM)";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "the data are damaged (VP8_STATUS_BITSTREAM_ERROR)";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "a feature this reader does not take (VP8_STATUS_UNSUPPORTED_FEATURE)";
    case VP8_STATUS_SUSPENDED:
      // What a cut file's last partition gives.
      return "the file ends before the picture does (VP8_STATUS_SUSPENDED)";
    case VP8_STATUS_USER_ABORT:
      return "decoding was stopped (VP8_STATUS_USER_ABORT)";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the file ends before the picture does (VP8_STATUS_NOT_ENOUGH_DATA)";
  }
  return "status " + std::to_string(static_cast<int>(status));
}

[[noreturn]] void Fail(VP8StatusCode status) {
  if (status == VP8_STATUS_OUT_OF_MEMORY)
    throw EOutOfMemory();
  throw EWebP("WebP error: " + StatusText(status));
}

// What libwebp allocates beside the picture: a lossless picture is decoded whole into a
// buffer of its own, a lossy one's alpha plane is kept whole; the rest is a few rows.
std::size_t DecoderBytes(const WebPBitstreamFeatures& features) {
  const std::size_t pixels =
      static_cast<std::size_t>(features.width) * static_cast<std::size_t>(features.height);
  if (features.format == kLosslessFormat)
    return pixels * 4;
  return features.has_alpha ? pixels : 0;
}

constexpr std::size_t kRiffHeaderBytes = 12;  // "RIFF", the size of what follows, "WEBP"
constexpr std::size_t kFirstStepBytes = std::size_t{64} << 10;

}  // namespace

FileBytes ReadWebPBytes(const std::uint8_t* start, std::size_t held, ByteStream& rest,
                        std::size_t most) {
  if (held < kRiffHeaderBytes || std::memcmp(start, "RIFF", 4) != 0 ||
      std::memcmp(start + 8, "WEBP", 4) != 0)
    Fail(held < kRiffHeaderBytes ? VP8_STATUS_NOT_ENOUGH_DATA : VP8_STATUS_BITSTREAM_ERROR);
  const std::size_t riff_end = 8 + (std::size_t{start[4]} | std::size_t{start[5]} << 8 |
                                    std::size_t{start[6]} << 16 | std::size_t{start[7]} << 24);
  const std::size_t end = std::max(std::min(riff_end, most), held);
  // Grown as the bytes arrive: a claim the stream does not bear out costs nothing.
  std::size_t capacity = std::min(end, std::max(held, kFirstStepBytes));
  FileBytes bytes;
  bytes.Reserve(capacity);
  std::memcpy(bytes.data.get(), start, std::min(held, end));
  bytes.size = std::min(held, end);
  while (bytes.size < end) {
    if (bytes.size == capacity) {
      const std::size_t larger = capacity > end / 2 ? end : capacity * 2;
      bytes.Reserve(larger);
      capacity = larger;
    }
    const std::size_t got = rest.ReadSome(bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got == 0)
      break;
    bytes.size += got;
  }
  return bytes;
}

TBitmap DecodeWebP(const std::uint8_t* data, std::size_t size, TRowOrder order,
                   const LoadLimits& limits) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config))
    throw EWebP("WebP error: the library does not match its header");
  const VP8StatusCode header = WebPGetFeatures(data, size, &config.input);
  if (header != VP8_STATUS_OK)
    Fail(header);
  const WebPBitstreamFeatures& features = config.input;
  if (features.has_animation)
    throw EWebP("WebP error: an animated picture is not read, only a still one");

  TBitmap picture(order);
  picture.SetPixelFormat(pf32bit);
  CheckHeaderSize(limits, static_cast<std::size_t>(features.width),
                  static_cast<std::size_t>(features.height));
  picture.SetSize(features.width, features.height);
  const std::size_t words =
      static_cast<std::size_t>(features.width) * static_cast<std::size_t>(features.height);
  if (MemoryBudgetBeside(words * 4, limits) < DecoderBytes(features))
    throw EOutOfMemory();

  // libwebp writes rows top-down at a positive step: into the picture's block as it lies
  // in memory, turned upright below for bottom-up storage.
  std::uint32_t* block = picture.ScanLine(order == TRowOrder::BottomUp ? picture.Height() - 1 : 0);
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(block);
  config.output.u.RGBA.stride = features.width * 4;
  config.output.u.RGBA.size = words * 4;
  const VP8StatusCode decoded = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK)
    Fail(decoded);

  if (features.has_alpha) {
    FlattenOverWhite(block, words);
  } else {
    for (std::size_t i = 0; i < words; ++i)
      block[i] &= 0x00FFFFFF;
  }
  if (order == TRowOrder::BottomUp) {
    const std::size_t width = static_cast<std::size_t>(features.width);
    for (int top = 0, bottom = picture.Height() - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(block + top * width, block + (top + 1) * width, block + bottom * width);
  }
  return picture;
}

void LoadWebPFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  // libwebp decodes from memory: the file is read whole, against the budget, once its first
  // bytes say it is a WebP file, and no further than both its RIFF header and its size say.
  InputFile file(path);
  std::uint8_t start[12];
  std::size_t held = 0;
  while (held < sizeof start) {
    const std::size_t got = file.ReadSome(start + held, sizeof start - held);
    if (got == 0)
      break;
    held += got;
  }
  const FileBytes bytes =
      ReadWebPBytes(start, held, file, file.Seekable() ? file.Size() : SIZE_MAX);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  bitmap = DecodeWebP(bytes.data.get(), bytes.size, bitmap.RowOrder(), limits);
}
