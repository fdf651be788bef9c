#include "platform/bitmap/pixel_budget.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/bitmap/memory_left.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"

namespace {

// Blocks up to this size skip the look at MemoryLeft(): it costs tens of microseconds,
// far more than a small picture's whole load, and a system that cannot give 64 MiB fails
// the allocation itself with "Out of memory".
constexpr std::size_t kSmallBlock = std::size_t{64} << 20;

std::size_t SaturatingMul(std::size_t a, std::size_t b) {
  std::size_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? ~std::size_t{0} : product;
}

}  // namespace

std::size_t ParsePixelBudget(const char* text) {
  if (text == nullptr || !std::isdigit(static_cast<unsigned char>(*text)))
    return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (errno == ERANGE)
    return 0;
  int shift = 0;
  switch (std::toupper(static_cast<unsigned char>(*end))) {
    case '\0':
      break;
    case 'K':
      shift = 10;
      break;
    case 'M':
      shift = 20;
      break;
    case 'G':
      shift = 30;
      break;
    case 'T':
      shift = 40;
      break;
    default:
      return 0;
  }
  if (shift > 0 && *++end != '\0')
    return 0;
  if (number > (~std::size_t{0} >> shift))
    return 0;
  return static_cast<std::size_t>(number) << shift;
}

std::size_t FixedPixelBudget() {
  const std::size_t chosen = ParsePixelBudget(std::getenv("BITMAP_EXPANSION_PIXEL_BUDGET"));
  std::size_t budget = chosen > 0 ? chosen : kDefaultPixelBudget;
#ifdef BITMAP_EXPANSION_MAX_BITMAP_BYTES
  // Fuzzing builds run under a small memory budget of their own.
  budget = std::min<std::size_t>(budget, BITMAP_EXPANSION_MAX_BITMAP_BYTES);
#endif
  return budget;
}

void CheckMemoryBudget(std::size_t bytes, std::size_t held) {
  const std::size_t total = CheckedAdd(bytes, held);
  if (total > FixedPixelBudget())
    throw EOutOfMemory();
  if (bytes > kSmallBlock && bytes > MemoryLeft())
    throw EOutOfMemory();
}

void CheckPixelBudget(std::size_t width, std::size_t height) {
  CheckMemoryBudget(CheckedPixelBytes(width, height));
}

void CheckHeaderSize(const LoadLimits& limits, std::size_t width, std::size_t height) {
  if (limits.check_size)
    limits.check_size(width, height);
  const std::size_t bytes = CheckedPixelBytes(width, height);
  CheckMemoryBudget(CheckedAdd(bytes, CheckedMul(bytes, limits.reserved_per_pixel)));
}

void CheckEnlargementBudget(std::size_t width, std::size_t height, int factor) {
  const auto side = static_cast<std::size_t>(factor < 0 ? 0 : factor);
  const std::size_t source = CheckedPixelBytes(width, height);
  CheckMemoryBudget(CheckedMul(source, side * side), source);
}

std::size_t MemoryBudgetBeside(std::size_t picture_bytes, const LoadLimits& limits) {
  const std::size_t reserved = SaturatingMul(picture_bytes, limits.reserved_per_pixel);
  const std::size_t held = picture_bytes + std::min(reserved, ~std::size_t{0} - picture_bytes);
  const std::size_t fixed = FixedPixelBudget();
  const std::size_t within_fixed = fixed > held ? fixed - held : 0;
  // As for small blocks: within 64 MiB the look at MemoryLeft() costs more than it guards.
  if (within_fixed <= kSmallBlock)
    return within_fixed;
  const std::size_t left = MemoryLeft();
  const std::size_t within_memory = left > reserved ? left - reserved : 0;
  return std::min(within_fixed, within_memory);
}
