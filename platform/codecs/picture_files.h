#pragma once
// Picture files at the program's boundary: BMP, JPEG, PNG and WebP read into 32-bit bitmaps,
// and the BMP, PNG, JPEG and WebP forms that are written. The window's "load" and "store" and the
// batch tool share these, so both read and write exactly alike. No Qt here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/core/work_progress.h"

class ByteStream;

enum class PictureFileKind { Bmp, Jpeg, Png, WebP, Unsupported };

// The reader a name asks for, by its extension alone in any case of letters (the table of
// picture_kinds.h); every other name is Unsupported.
PictureFileKind PictureFileKindOf(const std::string& file_name);
// The reader bytes ask for, by their signature: "BM", JPEG's FF D8 FF, PNG's eight bytes,
// "RIFF" with "WEBP"; anything else (too few bytes among them) is Unsupported.
PictureFileKind PictureFileKindOfBytes(const std::uint8_t* data, std::size_t size);
// The form a store writes, by the name's extension as PictureFileKindOf reads it, and Bmp
// for a name without extension; Unsupported for any other extension, which no store writes.
PictureFileKind StoredPictureFileKindOf(const std::string& file_name);
// The name a store writes: `path` with ".bmp" added when it has no extension, so that the
// file says what it holds; a name that exists and is no regular file (a device such as
// /dev/null, a link such as /dev/stdout, a pipe) is kept as it is.
std::string StoredFileName(const std::string& path);

// Reads a BMP file into `bitmap`: its size, its pixels and the file's pixel format; the
// bitmap keeps its storage order. On any error the bitmap is left as it was. An empty file
// is a picture of 0 × 0. Pixels come out as words with a top byte of 0, except in 32-bit
// files without masks, whose words are taken whole. Indices beyond the colour table give
// black, and so does every pixel the data do not reach (short files, run-length skips).
// Errors: EFOpenError ("Cannot open file "%s". %s"), EInvalidGraphic ("Bitmap image is not
// valid"), EReadError ("Stream read error"), EOutOfMemory ("Out of memory").
void LoadBmpFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits = {});

// Reads a JPEG file into `bitmap`: the header is read first and the bitmap takes the
// picture's size in one step (keeping its pixel format), then the picture is decoded into
// it. A header that cannot be read, or a size that cannot be allocated, leaves the bitmap as
// it was; data that cannot be decoded leave it at the new size. Errors: EFOpenError, EJPEG
// ("JPEG error #%d" with libjpeg's message code), EOutOfMemory.
void LoadJpegFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits = {});

// Reads a PNG file of any colour type, bit depth and interlacing into `bitmap`: its size and
// pixels, as words of red, green and blue with a top byte of 0 (transparency composited over
// white, see png_decoder.h; 16-bit samples scaled to the nearest 8-bit value), in pf32bit. On any
// error the bitmap is left as it was. Errors: EFOpenError, EPNG ("PNG error: " and libpng's reason,
// for a damaged or truncated file), EOutOfMemory.
void LoadPngFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits = {});

// Reads a WebP file (lossy or lossless, still) into `bitmap` as LoadPngFile reads a PNG file,
// transparency composited over white. Errors: EFOpenError, EWebP, EOutOfMemory.
void LoadWebPFile(TBitmap& bitmap, const std::string& path, const LoadLimits& limits = {});

// Each reader checks the header's size against `limits` (CheckHeaderSize) before it allocates
// anything for the picture, and the bitmap is left as it was when that check throws.
//
// The load steps shared by every caller: by `kind`, LoadJpegFile, LoadBmpFile, LoadPngFile
// or LoadWebPFile, then the bitmap is set to pf32bit. Returns false, having read nothing and
// changed nothing, for Unsupported. Without a kind, the name's extension decides it.
bool LoadPictureFile(TBitmap& bitmap, const std::string& path);
bool LoadPictureFile(TBitmap& bitmap, const std::string& path, PictureFileKind kind,
                     const LoadLimits& limits = {});
// A picture file's bytes already in memory (standard input), read by their signature, then
// pf32bit. Errors: the reader's, and EInvalidGraphic naming the formats for bytes that
// begin as no picture file read here.
void LoadPictureBytes(TBitmap& bitmap, const std::uint8_t* data, std::size_t size,
                      const LoadLimits& limits = {});
// The same from a stream read front to back (standard input): by the signature of its first
// bytes, and no further than the picture goes, as a named pipe of its kind is read.
void LoadPictureStream(TBitmap& bitmap, ByteStream& stream, const LoadLimits& limits = {});

// How a store encodes where its form leaves a choice.
struct StoreOptions {
  // JPEG: 1 to 100, 90 when not given. WebP: lossless when not given, else lossy at 1 to 100.
  std::optional<int> quality;
};
inline constexpr int kDefaultJpegQuality = 90;

// Writes `bitmap` as an uncompressed 32-bit BMP file with a 54-byte header, rows bottom-up,
// each word's four bytes as held. The file is written under a temporary name in the
// target's folder and renamed over the target only when complete, so a failed store leaves
// any earlier file intact; a replaced file keeps its permission bits, a new one gets 0666
// less the umask, and a symbolic link stays, its target replaced. Errors: EFCreateError
// ("Cannot create file "%s". %s", naming `path`), EWriteError ("Stream write error"), and
// CheckStorableAsBmp's for a picture whose file would pass 4 GiB − 1 (nothing is written).
void StoreBmpFile(const TBitmap& bitmap, const std::string& path,
                  const WorkProgress& progress = {});

// Writes `bitmap` as an 8-bit RGB PNG file (no alpha: the top bytes are not written), with
// the same replacement of the target as StoreBmpFile. Errors: those of StoreBmpFile, EPNG
// for a picture of 0 × 0 (which PNG cannot hold; nothing is written), EOutOfMemory.
void StorePngFile(const TBitmap& bitmap, const std::string& path,
                  const WorkProgress& progress = {});

// Writes `bitmap` as a baseline JPEG file (4:2:0, libjpeg-turbo) of the given quality, with
// the same replacement of the target as StoreBmpFile. Errors: those of StoreBmpFile, EJPEG.
void StoreJpegFile(const TBitmap& bitmap, const std::string& path, int quality,
                   const WorkProgress& progress = {});

// Writes `bitmap` as a WebP file: lossless without a quality, lossy with one; the same
// replacement of the target as StoreBmpFile. Errors: those of StoreBmpFile, EWebP.
void StoreWebPFile(const TBitmap& bitmap, const std::string& path, std::optional<int> quality,
                   const WorkProgress& progress = {});

// The store shared by every caller, in the form the name asks for (StoredPictureFileKindOf),
// under StoredFileName(path). A name of another extension is refused with EFCreateError
// naming the formats, and nothing is written. Each form first refuses a picture it cannot
// hold (CheckStorableAs), before anything is written. `progress` is told how far the store has
// come: per band of rows for BMP, JPEG and WebP; PNG, whose bands are compressed on other
// threads, only at its start and end.
void StorePictureFile(const TBitmap& bitmap, const std::string& path,
                      const StoreOptions& options = {}, const WorkProgress& progress = {});
// The same in the form `kind` whatever the name (a pipe, standard output).
void StorePictureFile(const TBitmap& bitmap, const std::string& path, PictureFileKind kind,
                      const StoreOptions& options, const WorkProgress& progress = {});

// Refuses a width × height picture that a store in the form `kind` could not write, so that a
// caller who knows the output's name spends no work on it: for Bmp CheckStorableAsBmp's error
// when the file would pass 4 GiB − 1; for Jpeg sides beyond 65,500 and for WebP beyond 16,383
// (what the formats hold) and a picture without pixels; nothing for Png, whose 31-bit sides hold
// every bitmap. EFCreateError for Unsupported.
void CheckStorableAs(PictureFileKind kind, int width, int height);
// EFCreateError ("Cannot create file "%s". %s") naming the formats, for a name no store takes.
[[noreturn]] void RefuseStoredName(const std::string& path);
