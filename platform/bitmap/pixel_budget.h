#pragma once
// The pixel budget: how many bytes of pixels one command may hold at once (a picture and
// its enlargement). Readers check a picture against it as soon as the header gives the
// size, before anything is allocated, so that a small file claiming a huge picture fails at
// once with "Out of memory" rather than after seconds of work, gigabytes of memory and a
// gigabyte file, or the system's out-of-memory killer.
//
// A block fits when it is within both
//  - the fixed budget, kDefaultPixelBudget or BITMAP_EXPANSION_PIXEL_BUDGET where set,
//    together with what the command already holds, and
//  - MemoryLeft(): what the system, the cgroup and the rlimits still give this process.

#include <cstddef>
#include <functional>
#include <string>

// 4 GiB, one gigapixel. A desktop of 8 GiB holds it beside its own work without swapping,
// and it is about the largest picture a stored BMP file can hold (its sizes are 32-bit);
// on a machine with less memory MemoryLeft() is the smaller limit anyway.
constexpr std::size_t kDefaultPixelBudget = std::size_t{4} << 30;

// The fixed budget in bytes: BITMAP_EXPANSION_PIXEL_BUDGET, a number of bytes with an
// optional K, M, G or T (powers of 1024), where it is set and valid, else the default.
std::size_t FixedPixelBudget();
// The value of BITMAP_EXPANSION_PIXEL_BUDGET as FixedPixelBudget reads it; 0 where `text`
// is no valid budget (or null).
std::size_t ParsePixelBudget(const char* text);

// Throws EOutOfMemory ("Out of memory") unless `bytes` more fit beside `held` bytes of
// pixels the command already holds.
void CheckMemoryBudget(std::size_t bytes, std::size_t held = 0);

// Throws EOutOfMemory unless a width × height picture of 32-bit pixels fits.
void CheckPixelBudget(std::size_t width, std::size_t height);

// What a caller asks of a reader beyond the pixel budget, checked once the header gives the
// picture's size and before anything is allocated. The window asks nothing more; the batch
// tool knows its factor before it reads the file.
struct LoadLimits {
  // Pixels kept free beside each pixel of the picture, for what the caller makes of it next
  // (an enlargement by f: f × f).
  std::size_t reserved_per_pixel = 0;
  // The caller's own refusal of a width × height picture (one whose result could not be
  // stored), run before the budget.
  std::function<void(std::size_t width, std::size_t height)> check_size;
  // Told, once the picture is complete, that its reader had to make up part of it (a JPEG
  // whose missing or damaged data libjpeg completed with a warning), in a few words.
  std::function<void(const std::string& warning)> warn;
};

// What a reader calls once a header gives the picture's size, before it allocates anything:
// the limits' check_size, then EOutOfMemory unless the picture and its reserve fit.
void CheckHeaderSize(const LoadLimits& limits, std::size_t width, std::size_t height);

// What the enlarge commands call before they size the result: throws EOutOfMemory unless the
// enlargement by `factor` of a width × height picture fits beside that picture.
void CheckEnlargementBudget(std::size_t width, std::size_t height, int factor);

// Bytes left for a decoder's own buffers beside a picture of `picture_bytes` already
// allocated (and the room the limits reserve beside it); 0 when none.
std::size_t MemoryBudgetBeside(std::size_t picture_bytes, const LoadLimits& limits = {});
