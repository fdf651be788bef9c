// memset-time BYTES [RUNS]: the best time, in milliseconds, of a single-thread memset of BYTES
// bytes whose pages were touched first (5 runs unless told). The yardstick of the enlargement
// ratios that bench/expand_ratios.sh prints.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: memset-time BYTES [RUNS]\n");
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
  const int runs = argc == 3 ? std::atoi(argv[2]) : 5;
  const std::unique_ptr<unsigned char[]> memory(new unsigned char[bytes]);
  std::memset(memory.get(), 0, bytes);  // the first touch, outside the timing
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::memset(memory.get(), 0x5A + run, bytes);
    asm volatile("" : : "r"(memory.get()) : "memory");
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  std::printf("%.3f\n", best);
  return 0;
}
