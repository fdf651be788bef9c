// memset-time BYTES [RUNS] [THREADS]: the best time, in milliseconds, of a memset of BYTES
// bytes whose pages were touched first (5 runs unless told), by one thread or by THREADS
// threads at once, each setting an equal slice. The yardstick of the enlargement ratios that
// bench/expand_ratios.sh prints (one thread) and of the all-core comparison (all threads).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// memset of `bytes` bytes at `memory` to `value`, split into `threads` equal slices.
void SetOnThreads(unsigned char* memory, std::size_t bytes, int value, unsigned threads) {
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t)
    others.emplace_back([=] {
      const std::size_t begin = bytes * t / threads, end = bytes * (t + 1) / threads;
      std::memset(memory + begin, value, end - begin);
    });
  std::memset(memory, value, bytes / threads);
  for (std::thread& other : others)
    other.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: memset-time BYTES [RUNS] [THREADS]\n");
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
  const int runs = argc >= 3 ? std::atoi(argv[2]) : 5;
  const unsigned threads = argc == 4 ? static_cast<unsigned>(std::max(1, std::atoi(argv[3]))) : 1;
  const std::unique_ptr<unsigned char[]> memory(new unsigned char[bytes]);
  std::memset(memory.get(), 0, bytes);  // the first touch, outside the timing
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    // Thread start-up is timed with the slices: a memset has no pool to keep them in.
    const auto start = std::chrono::steady_clock::now();
    SetOnThreads(memory.get(), bytes, 0x5A + run, threads);
    asm volatile("" : : "r"(memory.get()) : "memory");
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  std::printf("%.3f\n", best);
  return 0;
}
