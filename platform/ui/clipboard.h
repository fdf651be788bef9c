#pragma once
// Pictures through the system's clipboard.

#include "platform/bitmap/bitmap.h"

// Puts a copy of `picture` on the clipboard as an image (the top byte of each pixel word,
// which carries no colour, left out).
void CopyPictureToClipboard(const TBitmap& picture);

// Whether the clipboard holds an image.
bool ClipboardHoldsPicture();

// Reads the clipboard's image into `picture` as 32 bits per pixel, transparent pixels
// composited over white: a PNG, BMP or JPEG file another program offers with the readers a
// load uses (so a paste loads what the same file would), any other image through Qt. An image past
// the pixel budget raises "Out of memory", as a file's does, and an empty clipboard
// EInvalidGraphic; both leave `picture` as it was.
void PastePictureFromClipboard(TBitmap& picture);
