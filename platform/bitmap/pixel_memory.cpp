#include "platform/bitmap/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kCacheLine = 64;

void TouchEveryPage(void* block, std::size_t bytes) {
  static const std::size_t page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  volatile unsigned char* bytes_of_block = static_cast<unsigned char*>(block);
  for (std::size_t offset = 0; offset < bytes; offset += page_size)
    bytes_of_block[offset] = 0;
}

// A fresh anonymous mapping of `length` bytes (a multiple of kHugePage) starting on a
// kHugePage boundary, or null.
void* MapAligned(std::size_t length) {
  const std::size_t padded = CheckedAdd(length, kHugePage);
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::size_t head = aligned - start;
  if (head > 0)
    munmap(raw, head);
  const std::size_t tail = padded - head - length;
  if (tail > 0)
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

PixelMemory::PixelMemory(std::size_t bytes) {
  if (bytes == 0)
    return;
  if (bytes < kHugePage) {
    // On a cache line, as the large blocks are: rows whose length is a whole number of lines
    // then start on lines, which the vector passes store fastest.
    const std::size_t length = (bytes + kCacheLine - 1) / kCacheLine * kCacheLine;
    data_ = std::aligned_alloc(kCacheLine, length);
    if (!data_)
      throw EOutOfMemory();
    std::memset(data_, 0, length);
    size_ = length;
    return;
  }
  const std::size_t length = CheckedMul((bytes + kHugePage - 1) / kHugePage, kHugePage);
  data_ = MapAligned(length);
  if (!data_)
    throw EOutOfMemory();
  size_ = length;
  mapped_ = true;
  madvise(data_, length, MADV_HUGEPAGE);  // a hint: without huge pages it still works
  if (madvise(data_, length, MADV_POPULATE_WRITE) != 0) {
    if (errno == ENOMEM) {
      Release();
      throw EOutOfMemory();
    }
    TouchEveryPage(data_, length);  // kernels without MADV_POPULATE_WRITE
  }
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

PixelMemory::~PixelMemory() {
  Release();
}

void PixelMemory::Release() noexcept {
  if (!data_)
    return;
  if (mapped_)
    munmap(data_, size_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}
