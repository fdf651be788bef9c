/*
 * Loads a picture into a bitmap from a path, a block of memory or a stream, choosing the decoder
 * by the kind the path or the leading bytes show. The BMP, PNG and WebP decoders return a new
 * bitmap that is assigned; the JPEG decoder writes into the bitmap itself. A load that does not
 * throw ends with the bitmap at 32-bit pixels.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/codecs/bmp/bmp_decoder.h"
#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/files/file_bytes.h"
#include "platform/codecs/files/prefixed_stream.h"
#include "platform/codecs/jpeg/jpeg_decoder.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/codecs/png/png_decoder.h"
#include "platform/codecs/webp/webp_decoder.h"
#include "platform/core/exception.h"

bool LoadPictureFile(TBitmap& bitmap, const std::string& path) {
  return LoadPictureFile(bitmap, path, PictureFileKindOf(path));
}

bool LoadPictureFile(TBitmap& bitmap, const std::string& path, PictureFileKind kind,
                     const LoadLimits& limits) {
  // The bitmap is left untouched.
  if (kind == PictureFileKind::Unsupported)
    return false;
  // The kind's table entry supplies its loader.
  PictureKindOf(kind).load(bitmap, path, limits);
  bitmap.SetPixelFormat(pf32bit);
  return true;
}

void LoadPictureBytes(TBitmap& bitmap, const std::uint8_t* data, std::size_t size,
                      const LoadLimits& limits) {
  // The kind is read from the bytes themselves, not from any name.
  switch (PictureFileKindOfBytes(data, size)) {
    case PictureFileKind::Bmp: {
      MemoryByteSource memory(data, size);
      bitmap = DecodeBmp(memory, bitmap.RowOrder(), limits);
      break;
    }
    case PictureFileKind::Jpeg:
      DecodeJpeg(data, size, bitmap, limits);
      break;
    case PictureFileKind::Png:
      bitmap = DecodePng(data, size, bitmap.RowOrder(), limits);
      break;
    case PictureFileKind::WebP:
      bitmap = DecodeWebP(data, size, bitmap.RowOrder(), limits);
      break;
    case PictureFileKind::Unsupported:
      throw EInvalidGraphic(std::string("Not a picture file of a kind read here (") +
                            PictureFileNames() + ")");
  }
  bitmap.SetPixelFormat(pf32bit);
}

namespace {

// Enough for every signature read here (WebP's "RIFF", size, "WEBP" is the longest).
constexpr std::size_t kSignatureBytes = 16;

}  // namespace

void LoadPictureStream(TBitmap& bitmap, ByteStream& stream, const LoadLimits& limits) {
  std::uint8_t start[kSignatureBytes];
  std::size_t held = 0;
  // ReadSome may return fewer bytes than asked, so reading goes on until 16 are held or the stream
  // ends; a shorter file still goes to detection with what was held.
  while (held < kSignatureBytes) {
    const std::size_t got = stream.ReadSome(start + held, kSignatureBytes - held);
    if (got == 0)
      break;
    held += got;
  }
  // The bytes already read are replayed ahead of the rest, so each decoder sees the file from its
  // first byte.
  PrefixedStream whole(start, held, stream);
  switch (PictureFileKindOfBytes(start, held)) {
    case PictureFileKind::Bmp:
      bitmap = DecodeBmpStream(whole, bitmap.RowOrder(), limits);
      break;
    case PictureFileKind::Jpeg:
      DecodeJpeg(whole, bitmap, limits);
      break;
    case PictureFileKind::Png:
      bitmap = DecodePng(whole, bitmap.RowOrder(), limits);
      break;
    case PictureFileKind::WebP: {
      // WebP is decoded from memory, so the whole file is gathered from the held bytes and the
      // rest of the stream.
      const FileBytes bytes = ReadWebPBytes(start, held, stream);
      bitmap = DecodeWebP(bytes.data.get(), bytes.size, bitmap.RowOrder(), limits);
      break;
    }
    case PictureFileKind::Unsupported:
      throw EInvalidGraphic(std::string("Not a picture file of a kind read here (") +
                            PictureFileNames() + ")");
  }
  bitmap.SetPixelFormat(pf32bit);
}
