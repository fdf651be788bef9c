#include "platform/codecs/bmp/bmp_decoder.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/bmp/bmp_layout.h"
#include "platform/codecs/bmp/bmp_pixels.h"
#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/files/byte_stream.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

// The first bytes of a stream, read on demand.
class StreamStart {
 public:
  explicit StreamStart(ByteStream& stream) : stream_(stream) {}

  // Reads until `size` bytes are held or the stream has ended.
  void ReadTo(std::size_t size) {
    while (!ended_ && bytes_.size() < size) {
      const std::size_t step = std::min<std::size_t>(size - bytes_.size(), kStepBytes);
      CheckMemoryBudget(bytes_.size() + step);
      const std::size_t held = bytes_.size();
      try {
        bytes_.resize(held + step);
      } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
      }
      const std::size_t got = stream_.ReadSome(bytes_.data() + held, step);
      bytes_.resize(held + got);
      ended_ = got == 0;
    }
  }

  bool Ended() const { return ended_; }
  // The bytes held, at most the first `limit`.
  MemoryByteSource Source(std::size_t limit = SIZE_MAX) const {
    return MemoryByteSource(bytes_.data(), std::min(bytes_.size(), limit));
  }

 private:
  static constexpr std::size_t kStepBytes = 1 << 20;
  ByteStream& stream_;
  std::vector<std::uint8_t> bytes_;
  bool ended_ = false;
};

}  // namespace

TBitmap DecodeBmp(ByteSource& file, TRowOrder order, const LoadLimits& limits) {
  TBitmap picture(order);
  if (file.Size() == 0)
    return picture;
  const BmpLayout layout = ParseBmpLayout(file);
  CheckHeaderSize(limits, static_cast<std::size_t>(layout.width),
                  static_cast<std::size_t>(layout.height));
  CheckBmpRowsPresent(layout);
  picture.SetSize(layout.width, layout.height);
  picture.SetPixelFormat(layout.pixel_format);
  if (layout.compression == kBmpRunLength8 || layout.compression == kBmpRunLength4) {
    // Run-length data are read whole: their runs say nothing about where rows begin.
    std::vector<std::uint8_t> data;
    try {
      data.resize(layout.data_size);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
    file.Read(layout.data_offset, data.size(), data.data());
    DecodeBmpRunLength(picture, layout, data.data(), data.size());
  } else {
    DecodeBmpRows(picture, layout, file);
  }
  return picture;
}

TBitmap DecodeBmpStream(ByteStream& stream, TRowOrder order, const LoadLimits& limits) {
  StreamStart start(stream);
  // Headers and colour table first, in doubling steps until they are whole; a stream that
  // ends first is decoded as the file it is.
  std::size_t wanted = 64;
  for (;;) {
    start.ReadTo(wanted);
    if (start.Ended())
      break;
    MemoryByteSource held = start.Source();
    try {
      wanted = ParseBmpLayout(held).stream_end;
      break;
    } catch (const EReadError&) {
      wanted = CheckedMul(wanted, 2);
    }
  }
  // Cut where the picture ends, so that what is decoded never depends on how far the
  // header steps happened to read.
  start.ReadTo(wanted);
  MemoryByteSource held = start.Source(wanted);
  return DecodeBmp(held, order, limits);
}

void LoadBmpFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits) {
  InputFile file(path);
  // Decoded apart and moved in only when complete, so that a failure changes nothing.
  if (file.Seekable()) {
    bitmap = DecodeBmp(file, bitmap.RowOrder(), limits);
    return;
  }
  bitmap = DecodeBmpStream(file, bitmap.RowOrder(), limits);
}
