// The pass threads: every index once on any number of threads, in the caller's
// floating-point mode, while the workers are made ready, when they come late and while
// another thread also runs passes.

#include "engine/pass_threads.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/fpu_mode.h"

namespace {

// How many times each index of 0 to count - 1 was called, run on `threads` threads.
std::vector<int> CallsPerIndex(std::size_t count, unsigned threads) {
  std::vector<std::atomic<int>> calls(count);
  RunOnPassThreads(count, threads, [&](std::size_t k) noexcept { calls[k].fetch_add(1); });
  std::vector<int> result;
  for (const auto& c : calls)
    result.push_back(c.load());
  return result;
}

TEST(PassThreads, CallsEveryIndexOnceOnEveryThreadCount) {
  struct Case {
    std::size_t count;
    unsigned threads;
  };
  for (const Case c : {Case{0, 4}, Case{1, 4}, Case{2, 1}, Case{2, 2}, Case{3, 8}, Case{64, 2},
                       Case{1000, 8}, Case{1000, 300}}) {
    EXPECT_EQ(CallsPerIndex(c.count, c.threads), std::vector<int>(c.count, 1))
        << c.count << " indices on " << c.threads << " threads";
  }
}

TEST(PassThreads, SeveralThreadsTakeIndicesWhereThereAreWorkers) {
  if (PassThreadCount() < 2)
    GTEST_SKIP() << "this process may run on one processor only";
  std::atomic<int> inside{0}, most_inside{0};
  RunOnPassThreads(64, 2, [&](std::size_t) noexcept {
    const int now = inside.fetch_add(1) + 1;
    for (int seen = most_inside.load();
         now > seen && !most_inside.compare_exchange_weak(seen, now);)
      ;
    // Long enough for a sleeping worker to wake and take an index of its own.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until && most_inside.load() < 2)
      ;
    inside.fetch_sub(1);
  });
  EXPECT_EQ(most_inside.load(), 2);
}

TEST(PassThreads, WorkersComputeInTheCallersFloatingPointMode) {
  const FloatingPointMode usual = CurrentFloatingPointMode();
  const FloatingPointMode toward_zero{
      usual.x87_control,
      static_cast<std::uint32_t>((usual.mxcsr & ~_MM_ROUND_MASK) | _MM_ROUND_TOWARD_ZERO)};
  LoadFloatingPointMode(toward_zero);
  std::vector<std::uint32_t> seen(256);
  RunOnPassThreads(seen.size(), 8,
                   [&](std::size_t k) noexcept { seen[k] = CurrentFloatingPointMode().mxcsr; });
  LoadFloatingPointMode(usual);
  for (const std::uint32_t mxcsr : seen)
    EXPECT_EQ(mxcsr & _MM_ROUND_MASK, static_cast<std::uint32_t>(_MM_ROUND_TOWARD_ZERO));
}

TEST(PassThreads, RunsWhileReadyAndAfterwards) {
  for (int round = 0; round < 3; ++round) {
    {
      const PassThreadsReady ready(8);
      EXPECT_EQ(CallsPerIndex(500, 8), std::vector<int>(500, 1));
    }
    EXPECT_EQ(CallsPerIndex(500, 8), std::vector<int>(500, 1));
  }
}

// Short passes one after another, the workers asleep: most wake after their pass has run out
// of indices (and take no part) or while the next one runs, which they must not join as
// though it were theirs.
TEST(PassThreads, ShortPassesInARowEachGetEveryIndexOnce) {
  for (int pass = 0; pass < 2000; ++pass) {
    const std::size_t count = 2 + static_cast<std::size_t>(pass % 7);
    ASSERT_EQ(CallsPerIndex(count, 8), std::vector<int>(count, 1)) << "pass " << pass;
  }
}

// Two callers at once: one gets the workers, the other runs its indices itself.
TEST(PassThreads, TwoCallersAtOnceEachGetEveryIndexOnce) {
  std::vector<int> first, second;
  std::thread other([&] {
    for (int i = 0; i < 200; ++i)
      first = CallsPerIndex(300, 8);
  });
  for (int i = 0; i < 200; ++i)
    second = CallsPerIndex(300, 8);
  other.join();
  EXPECT_EQ(first, std::vector<int>(300, 1));
  EXPECT_EQ(second, std::vector<int>(300, 1));
}

}  // namespace
