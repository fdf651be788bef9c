#pragma once
// The memory behind a bitmap's pixels, zeroed, in one of two kinds (PixelPages):
//
// - OnFirstTouch, for a picture being read: a fresh mapping (above a huge page) whose pages
//   the system provides as rows are written, so that a file whose header claims more rows
//   than it holds costs what it holds, not what it claims.
// - AtOnce, for a result whose every word a timed pass writes: resident and (unless small
//   enough to stay in the caches through a pass) out of the processor's caches before it is
//   handed out, so that the first pass over a new picture costs what a repeated one does: no
//   page faults, and no lines left dirty by the zeroing to be written back while the pass
//   streams its own stores. Blocks the C library's heap would keep for reuse (below 32 MiB)
//   come from it; larger ones are fresh mappings on 2 MiB boundaries, asked to be backed by
//   huge pages and populated at once: faulting such a block in 4 KiB at a time costs many
//   times what a pass over it does.
//
// Under AddressSanitizer only the bytes last asked for (by the constructor or Zero) may be
// touched, so that a read or write past a picture's end is reported; the rest of the block,
// and a guard beyond size(), stay unaddressable.

#include <cstddef>

enum class PixelPages {
  OnFirstTouch,  // committed as they are written
  AtOnce,        // resident before the block is handed out
};

class PixelMemory {
 public:
  PixelMemory() = default;
  // A zeroed block of at least `bytes` bytes, starting on a 64-byte cache line, whose pages
  // come as `pages` says; EOutOfMemory when there is none.
  explicit PixelMemory(std::size_t bytes, PixelPages pages = PixelPages::OnFirstTouch);
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;
  ~PixelMemory();

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Zeroes the first `bytes` bytes (at most size()) as a new block of the same kind is
  // zeroed: past the caches, or (OnFirstTouch) by handing whole pages back to the system.
  // Under AddressSanitizer they become the block's addressable part.
  void Zero(std::size_t bytes);
  // For a block that is still zero (nothing written since it was made): the first `bytes`
  // bytes are used without zeroing them again. Under AddressSanitizer they become the
  // block's addressable part.
  void Expose(std::size_t bytes);

  PixelPages Pages() const { return pages_; }

 private:
  void Release() noexcept;

  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;  // from mmap (munmap it) rather than the heap (free it)
  PixelPages pages_ = PixelPages::OnFirstTouch;
};
