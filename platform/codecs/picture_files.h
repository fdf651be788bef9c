#pragma once
// Picture files at the program's boundary: BMP, JPEG and PNG read into 32-bit bitmaps, and
// the BMP and PNG forms that are written. The window's "load" and "store" and the batch tool
// share these, so both read and write exactly alike. No Qt here.

#include <string>

#include "platform/bitmap/bitmap.h"

enum class PictureFileKind { Bmp, Jpeg, Png, Unsupported };

// The window's rule, by the name's extension alone: ".bmp", ".jpg" or ".png" in any case of
// letters; every other name (".jpeg" among them) is Unsupported.
PictureFileKind PictureFileKindOf(const std::string& file_name);
// The batch tool's rule: the window's, and ".jpeg" and ".jpe" name JPEG files as well.
PictureFileKind BatchPictureFileKindOf(const std::string& file_name);
// The form a store writes: Png for a name ending in ".png" in any case of letters, Bmp for
// every other name.
PictureFileKind StoredPictureFileKindOf(const std::string& file_name);

// Reads a BMP file into `bitmap`: its size, its pixels and the file's pixel format; the
// bitmap keeps its storage order. On any error the bitmap is left as it was. An empty file
// is a picture of 0 × 0. Pixels come out as words with a top byte of 0, except in 32-bit
// files without masks, whose words are taken whole. Indices beyond the colour table give
// black, and so does every pixel the data do not reach (short files, run-length skips).
// Errors: EFOpenError ("Cannot open file "%s". %s"), EInvalidGraphic ("Bitmap image is not
// valid"), EReadError ("Stream read error"), EOutOfMemory ("Out of memory").
void LoadBmpFile(TBitmap& bitmap, const std::string& path);

// Reads a JPEG file into `bitmap`: the header is read first and the bitmap takes the
// picture's size in one step (keeping its pixel format), then the picture is decoded into
// it. A header that cannot be read, or a size that cannot be allocated, leaves the bitmap as
// it was; data that cannot be decoded leave it at the new size. Errors: EFOpenError, EJPEG
// ("JPEG error #%d" with libjpeg's message code), EOutOfMemory.
void LoadJpegFile(TBitmap& bitmap, const std::string& path);

// Reads a PNG file of any colour type, bit depth and interlacing into `bitmap`: its size and
// pixels, as words of red, green and blue with a top byte of 0 (16-bit samples scaled to the
// nearest 8-bit value, transparency dropped), in pf32bit. On any error the bitmap is left as
// it was. Errors: EFOpenError, EPNG ("PNG error: " and libpng's reason, for a damaged or
// truncated file), EOutOfMemory.
void LoadPngFile(TBitmap& bitmap, const std::string& path);

// The load steps shared by every caller: by `kind`, LoadJpegFile, LoadBmpFile or
// LoadPngFile, then the bitmap is set to pf32bit. Returns false, having read nothing and
// changed nothing, for Unsupported. Without a kind, the window's rule decides it.
bool LoadPictureFile(TBitmap& bitmap, const std::string& path);
bool LoadPictureFile(TBitmap& bitmap, const std::string& path, PictureFileKind kind);

// Writes `bitmap` as an uncompressed 32-bit BMP file with a 54-byte header, rows bottom-up,
// each word's four bytes as held. The file is written under a temporary name in the
// target's folder and renamed over the target only when complete, so a failed store leaves
// any earlier file intact; a replaced file keeps its permission bits, a new one gets 0666
// less the umask, and a symbolic link stays, its target replaced. Errors: EFCreateError
// ("Cannot create file "%s". %s", naming `path`), EWriteError ("Stream write error"), and
// CheckStorableAsBmp's for a picture whose file would pass 4 GiB − 1 (nothing is written).
void StoreBmpFile(const TBitmap& bitmap, const std::string& path);

// Writes `bitmap` as an 8-bit RGB PNG file (no alpha: the top bytes are not written), with
// the same replacement of the target as StoreBmpFile. Errors: those of StoreBmpFile, EPNG
// for a picture of 0 × 0 (which PNG cannot hold; nothing is written), EOutOfMemory.
void StorePngFile(const TBitmap& bitmap, const std::string& path);

// The store shared by every caller: StorePngFile for a name ending in ".png", StoreBmpFile
// for every other one. So only a store under a BMP name refuses a picture whose file would
// pass 4 GiB − 1.
void StorePictureFile(const TBitmap& bitmap, const std::string& path);

// Refuses a width × height picture that a store in the form `kind` (as StoredPictureFileKindOf
// gives it) could not write, so that a caller who knows the output's name spends no work on
// it: for Bmp CheckStorableAsBmp's error when the file would pass 4 GiB − 1; nothing for Png,
// whose 31-bit sides hold every bitmap and whose file has no size field.
void CheckStorableAs(PictureFileKind kind, int width, int height);
