#pragma once
// The memory behind a bitmap's pixels: zeroed, and resident before it is handed out.
//
// Large blocks are mapped on 2 MiB boundaries and asked to be backed by huge pages, then
// populated at once: faulting in a picture page by page costs many times what a pass over
// it does, and would otherwise land in the first pass (the timed enlargement). Small blocks
// start on a 64-byte cache line.

#include <cstddef>

class PixelMemory {
 public:
  PixelMemory() = default;
  // A zeroed, resident block of at least `bytes` bytes; EOutOfMemory when there is none.
  explicit PixelMemory(std::size_t bytes);
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;
  ~PixelMemory();

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release() noexcept;

  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;  // from mmap (munmap it) rather than calloc (free it)
};

