#pragma once
// Whether a source of a given size can be enlarged at all, known before any of its pixels
// exist: both enlargements need two rows and two columns. A caller that knows the size from a
// file's header can refuse such a source before reading or allocating anything, with the
// error the enlargement itself would give.

bool IsEnlargeableSource(int width, int height);

// Throws what Expand2x and Expand3x throw on such a source, rows tested first as they are:
// EInvalidGraphicOperation "Scan line index out of range" below two rows, EInvalidArgument
// "Source bitmap is less than 2 pixels wide" below two columns.
void CheckEnlargeableSource(int width, int height);
