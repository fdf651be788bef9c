#include "platform/bitmap/pixel_memory.h"

#include <emmintrin.h>
#include <sanitizer/asan_interface.h>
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
// glibc's heap keeps freed blocks for reuse up to its largest mmap threshold, 32 MiB on
// 64-bit systems; from there on every block would be a fresh mapping faulted in by 4 KiB.
constexpr std::size_t kMappedFrom = std::size_t{32} << 20;
// Where the processor does not say how large its last-level cache is.
constexpr std::size_t kAssumedCache = std::size_t{64} << 20;

// Under AddressSanitizer every block has at least this much beyond the bytes it may hold,
// kept unaddressable with the rest of its slack: a pass that runs one word past its picture
// then stops with a report, even where the picture fills its lines or huge pages exactly.
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
constexpr std::size_t kOverrunGuard = kCacheLine;
#else
constexpr std::size_t kOverrunGuard = 0;
#endif

// Under AddressSanitizer only the first `in_use` of the block's `length` bytes may be
// touched from here on (it reports partly used 8-byte granules too, since the block ends on
// one); elsewhere this does nothing.
void KeepAddressable(void* block, std::size_t in_use, std::size_t length) {
  ASAN_UNPOISON_MEMORY_REGION(block, in_use);
  ASAN_POISON_MEMORY_REGION(static_cast<unsigned char*>(block) + in_use, length - in_use);
}

// How much of a block zeroed through the caches may still sit in them: the size of the
// last-level cache as the C library reads it from the processor.
std::size_t CachedBytesAtMost() {
  static const std::size_t bytes = [] {
    const long level3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return level3 > 0 ? static_cast<std::size_t>(level3) : kAssumedCache;
  }();
  return bytes;
}

// Blocks up to this size stay in the caches through a pass, which writes them in place:
// zeroed through the caches, the first pass finds them where a repeated one does.
constexpr std::size_t kCachedBlock = std::size_t{256} << 10;

// Zeroes `bytes` bytes at `block` with streaming stores, which leave no line in the caches
// and evict any that was there (a small block: through the caches). SSE2, so that every
// x86-64 processor has it.
void ZeroPastCaches(void* block, std::size_t bytes) {
  if (bytes == 0)
    return;
  if (bytes <= kCachedBlock) {
    std::memset(block, 0, bytes);
    return;
  }
  auto* next = static_cast<unsigned char*>(block);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(next);
  const std::size_t head = std::min(bytes, ((start + 15) & ~std::uintptr_t{15}) - start);
  std::memset(next, 0, head);
  next += head;
  bytes -= head;
  const __m128i zero = _mm_setzero_si128();
  for (; bytes >= 64; bytes -= 64, next += 64) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(next), zero);
    _mm_stream_si128(reinterpret_cast<__m128i*>(next + 16), zero);
    _mm_stream_si128(reinterpret_cast<__m128i*>(next + 32), zero);
    _mm_stream_si128(reinterpret_cast<__m128i*>(next + 48), zero);
  }
  _mm_sfence();  // the streamed zeros are ordered before whatever the caller stores next
  std::memset(next, 0, bytes);
}

std::size_t PageSize() {
  static const std::size_t page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page_size;
}

void TouchEveryPage(void* block, std::size_t bytes) {
  volatile unsigned char* bytes_of_block = static_cast<unsigned char*>(block);
  for (std::size_t offset = 0; offset < bytes; offset += PageSize())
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

PixelMemory::PixelMemory(std::size_t bytes, PixelPages pages) : pages_(pages) {
  if (bytes == 0)
    return;
  const std::size_t asked = CheckedAdd(bytes, kOverrunGuard);
  // A block committed on first touch is mapped from one huge page on, so that at most that
  // much is committed beyond the rows written; zeroing a heap block commits all of it.
  const std::size_t mapped_from = pages == PixelPages::AtOnce ? kMappedFrom : kHugePage;
  if (bytes < mapped_from) {
    // A whole number of cache lines on a line: rows whose length is a whole number of lines
    // then start on lines, which the vector passes store fastest.
    const std::size_t length = CheckedMul((asked + kCacheLine - 1) / kCacheLine, kCacheLine);
    data_ = std::aligned_alloc(kCacheLine, length);
    if (!data_)
      throw EOutOfMemory();
    size_ = length - kOverrunGuard;
    ZeroPastCaches(data_, length);  // also faults every page in
    KeepAddressable(data_, bytes, length);
    return;
  }
  // Rounded up with a checked sum: near SIZE_MAX the plain one wraps to a block of 0 bytes.
  const std::size_t length = CheckedAdd(asked, kHugePage - 1) / kHugePage * kHugePage;
  data_ = MapAligned(length);
  if (!data_)
    throw EOutOfMemory();
  size_ = length - kOverrunGuard;
  mapped_ = true;
  madvise(data_, length, MADV_HUGEPAGE);  // a hint: without huge pages it still works
  if (pages == PixelPages::OnFirstTouch) {
    KeepAddressable(data_, bytes, length);  // a fresh mapping reads as zeros
    return;
  }
  if (madvise(data_, length, MADV_POPULATE_WRITE) != 0) {
    if (errno == ENOMEM) {
      Release();
      throw EOutOfMemory();
    }
    TouchEveryPage(data_, length);  // kernels without MADV_POPULATE_WRITE
  }
  // The kernel zeroes through the caches; the lines it zeroed last may still be there.
  const std::size_t cached = std::min(length, CachedBytesAtMost());
  ZeroPastCaches(static_cast<unsigned char*>(data_) + length - cached, cached);
  KeepAddressable(data_, bytes, length);
}

void PixelMemory::Zero(std::size_t bytes) {
  if (!data_)
    return;
  const std::size_t in_use = std::min(bytes, size_);
  KeepAddressable(data_, in_use, size_ + kOverrunGuard);
  if (mapped_ && pages_ == PixelPages::OnFirstTouch) {
    // Whole pages go back to the system and read as zeros again, uncommitted until written.
    const std::size_t whole = in_use / PageSize() * PageSize();
    auto* bytes_of_block = static_cast<unsigned char*>(data_);
    if (whole > 0 && madvise(data_, whole, MADV_DONTNEED) != 0)
      std::memset(bytes_of_block, 0, whole);
    std::memset(bytes_of_block + whole, 0, in_use - whole);
    return;
  }
  ZeroPastCaches(data_, in_use);
}

void PixelMemory::Expose(std::size_t bytes) {
  if (data_)
    KeepAddressable(data_, std::min(bytes, size_), size_ + kOverrunGuard);
}

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)),
      pages_(other.pages_) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    pages_ = other.pages_;
  }
  return *this;
}

PixelMemory::~PixelMemory() {
  Release();
}

void PixelMemory::Release() noexcept {
  if (!data_)
    return;
  const std::size_t length = size_ + kOverrunGuard;
  // A later mapping or heap block in the same place starts out addressable.
  ASAN_UNPOISON_MEMORY_REGION(data_, length);
  if (mapped_)
    munmap(data_, length);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}
