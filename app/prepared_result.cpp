#include "app/prepared_result.h"

#include <utility>

#include "platform/core/checked_size.h"

PreparedResult::~PreparedResult() {
  Wait();
}

void PreparedResult::Prepare(std::size_t bytes) {
  Wait();
  memory_ = PixelMemory();  // the earlier block goes before the new one is made
  maker_ = std::thread([this, bytes] {
    try {
      memory_ = PixelMemory(bytes, PixelPages::AtOnce);
    } catch (...) {
      // Nothing prepared: "GO" allocates, and reports any error itself.
    }
  });
}

PixelMemory PreparedResult::Take() {
  Wait();
  return std::exchange(memory_, PixelMemory());
}

void PreparedResult::Wait() {
  if (maker_.joinable())
    maker_.join();
}

std::size_t ResultBytes(int width, int height, int factor) {
  const auto side = static_cast<std::size_t>(factor);
  return CheckedMul(
      CheckedPixelBytes(static_cast<std::size_t>(width), static_cast<std::size_t>(height)),
      side * side);
}
